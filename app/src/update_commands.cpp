/*
 * Builds the two worker commands; the outcome goes into a shared take-once holder.
 */
#include "update_commands.h"

Command progress_command(double fraction) {
    return Command{FW_UPDATE_PROGRESS, fraction};
}

Command complete_command(kr::Result<> outcome) {
    return Command{FW_UPDATE_COMPLETE, std::make_shared<UpdateOutcome>(std::move(outcome))};
}
