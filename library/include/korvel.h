/* Korvel: configuration and firmware update of the Korvel clock and trigger board.
 *
 * Every function returns a kr_rc_t: 0 on success, anything else is a failure. The
 * library's own failures are the negative KR_RC_* values; a non-zero status word of
 * the board's driver is returned unchanged, so any non-zero value may come back.
 * Each failure is also written as one line to Korvel.log in the temporary directory.
 *
 * Outputs are written only when a call succeeds. All records are little-endian and
 * laid out byte for byte as the driver exchanges them. */
#ifndef KORVEL_H
#define KORVEL_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#  if defined(KORVEL_BUILDING)
#    define KORVEL_API __declspec(dllexport)
#  else
#    define KORVEL_API __declspec(dllimport)
#  endif
#else
#  define KORVEL_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t kr_rc_t;

enum {
    KR_RC_SUCCESS = 0,
    KR_RC_INTERNAL_ERROR = -1,
    KR_RC_AD9516_COMMUNICATION_ERROR = -2,
    KR_RC_INVALID_DEVICE = -3,
    KR_RC_NULL_PARAMETER = -4,
    KR_RC_FAILED = -5,
    KR_RC_NO_MEMORY = -6,
    KR_RC_INVALID_DEVICE_TYPE = -7,
    KR_RC_UPDATE_INVALID_STATUS = -8,
    KR_RC_INVALID_DATA = -9,
    KR_RC_TIMEOUT = -10,
    KR_RC_PLL_NOT_LOCKED = -11,
    KR_RC_INVALID_FREQUENCY = -13
};

/* An open board; made by kr_device_open, released by kr_device_close. */
typedef struct kr_device kr_device;

typedef struct kr_version_t {
    uint32_t major;
    uint32_t minor;
    uint32_t patch;
    char text[32]; /* NUL-terminated unless it fills all 32 bytes */
} kr_version_t;

typedef enum kr_clock_source_t {
    KR_CLOCK_SOURCE_INTERNAL = 0, /* the board's PLL */
    KR_CLOCK_SOURCE_EXTERNAL = 1
} kr_clock_source_t;

/* Bytes 4 to 7 are alignment; whatever a writer leaves there is passed on unchanged. */
typedef struct kr_clock_t {
    kr_clock_source_t source;
    int64_t frequency; /* hertz */
} kr_clock_t;

typedef enum kr_id_led_state_t {
    KR_ID_LED_STATE_OFF = 0,
    KR_ID_LED_STATE_ON = 1
} kr_id_led_state_t;

typedef enum kr_trigger_polarity_t {
    KR_TRIGGER_POLARITY_RISING = 0,
    KR_TRIGGER_POLARITY_FALLING = 1
} kr_trigger_polarity_t;

typedef enum kr_trigger_status_t {
    KR_TRIGGER_STATUS_DISABLED = 0,
    KR_TRIGGER_STATUS_ENABLED = 1
} kr_trigger_status_t;

typedef struct kr_update_chunk_t {
    uint32_t offset; /* of data[0] within the image */
    uint32_t length; /* valid bytes in data, 1 to 1024 */
    uint8_t data[1024];
} kr_update_chunk_t;

/* Any value other than these three means the board is ready for the image. */
typedef int32_t kr_update_status_t;
enum {
    KR_UPDATE_STATUS_IDLE = 0,
    KR_UPDATE_STATUS_BUSY = 1,
    KR_UPDATE_STATUS_FAILED = 3
};

/* Library and enumeration */
KORVEL_API kr_rc_t kr_get_library_version(kr_version_t* version);
KORVEL_API kr_rc_t kr_get_device_count(size_t* count);

/* Open and close; the index points into the boards present at the moment of the call. */
KORVEL_API kr_rc_t kr_device_open(size_t index, kr_device** device);
KORVEL_API kr_rc_t kr_device_close(kr_device* device);

/* Identity */
KORVEL_API kr_rc_t kr_device_get_driver_version(kr_device* device, kr_version_t* version);
KORVEL_API kr_rc_t kr_device_get_firmware_version(kr_device* device, kr_version_t* version);
/* Writes at most min(size, 32) bytes, without a terminator when the serial fills them. */
KORVEL_API kr_rc_t kr_device_get_serial(kr_device* device, char* serial, size_t size);

/* Settings */
KORVEL_API kr_rc_t kr_device_get_id_led_state(kr_device* device, kr_id_led_state_t* state);
KORVEL_API kr_rc_t kr_device_set_id_led_state(kr_device* device, kr_id_led_state_t state);
KORVEL_API kr_rc_t kr_device_get_trigger_polarity(kr_device* device, kr_trigger_polarity_t* polarity);
KORVEL_API kr_rc_t kr_device_set_trigger_polarity(kr_device* device, kr_trigger_polarity_t polarity);
KORVEL_API kr_rc_t kr_device_get_trigger_status(kr_device* device, kr_trigger_status_t* status);
KORVEL_API kr_rc_t kr_device_set_trigger_status(kr_device* device, kr_trigger_status_t status);
KORVEL_API kr_rc_t kr_device_get_clock(kr_device* device, kr_clock_t* clock);
/* The internal clock accepts only frequencies the PLL can make (KR_RC_INVALID_FREQUENCY). */
KORVEL_API kr_rc_t kr_device_set_clock(kr_device* device, const kr_clock_t* clock);

/* Clock-chip registers; the 8 bytes of a write request go to the driver as given. */
KORVEL_API kr_rc_t kr_device_ad9516_reg_read(kr_device* device, uint32_t address, uint8_t* value);
KORVEL_API kr_rc_t kr_device_ad9516_reg_write(kr_device* device, uint64_t request);

/* Firmware update: reset, start, poll the status until ready, write the chunks in
 * order, complete. Either status output may be null. */
KORVEL_API kr_rc_t kr_device_update_reset(kr_device* device);
KORVEL_API kr_rc_t kr_device_update_start_async(kr_device* device);
KORVEL_API kr_rc_t kr_device_update_get_status(kr_device* device, kr_update_status_t* status, kr_rc_t* error);
KORVEL_API kr_rc_t kr_device_update_write(kr_device* device, const kr_update_chunk_t* chunk);
KORVEL_API kr_rc_t kr_device_update_complete(kr_device* device);

#ifdef __cplusplus
}
#endif

/* The layout is the driver's: keep it fixed. C99 and C++98 have no static assertion. */
#if defined(__cplusplus) && __cplusplus >= 201103L
#  define KR_LAYOUT_CHECK(cond, name) static_assert(cond, #name)
#elif !defined(__cplusplus) && defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
#  define KR_LAYOUT_CHECK(cond, name) _Static_assert(cond, #name)
#else
#  define KR_LAYOUT_CHECK(cond, name) typedef char kr_layout_check_##name[(cond) ? 1 : -1]
#endif

#if defined(__cplusplus) && __cplusplus >= 201103L
#  define KR_ALIGNOF(type) alignof(type)
#elif defined(__cplusplus)
template <class T> struct kr_alignment_probe { char c; T t; };
#  define KR_ALIGNOF(type) offsetof(kr_alignment_probe<type>, t)
#else
#  define KR_ALIGNOF(type) offsetof(struct { char c; type t; }, t)
#endif

KR_LAYOUT_CHECK(sizeof(kr_version_t) == 44, version_size);
KR_LAYOUT_CHECK(KR_ALIGNOF(kr_version_t) == 4, version_align);
KR_LAYOUT_CHECK(offsetof(kr_version_t, text) == 12, version_text);
KR_LAYOUT_CHECK(sizeof(kr_clock_source_t) == 4, clock_source_size);
KR_LAYOUT_CHECK(sizeof(kr_clock_t) == 16, clock_size);
KR_LAYOUT_CHECK(KR_ALIGNOF(kr_clock_t) == 8, clock_align);
KR_LAYOUT_CHECK(offsetof(kr_clock_t, frequency) == 8, clock_frequency);
KR_LAYOUT_CHECK(sizeof(kr_id_led_state_t) == 4, id_led_size);
KR_LAYOUT_CHECK(sizeof(kr_trigger_polarity_t) == 4, polarity_size);
KR_LAYOUT_CHECK(sizeof(kr_trigger_status_t) == 4, status_size);
KR_LAYOUT_CHECK(sizeof(kr_update_chunk_t) == 1032, chunk_size);
KR_LAYOUT_CHECK(KR_ALIGNOF(kr_update_chunk_t) == 4, chunk_align);
KR_LAYOUT_CHECK(offsetof(kr_update_chunk_t, length) == 4, chunk_length);
KR_LAYOUT_CHECK(offsetof(kr_update_chunk_t, data) == 8, chunk_data);

#undef KR_ALIGNOF
#undef KR_LAYOUT_CHECK

#endif /* KORVEL_H */
