// The object behind a kr_device handle: the board's open interface path.
#pragma once

#include <korvel.h>

#include "platform/platform.h"

struct kr_device {
    korvel::platform::Handle handle;
};
