// Shows the cell screen's surface on the page's canvas (320 x 240, scaled by
// the page): only the cells whose pixels changed since the last look
// (platform/web/picture_changes.h), and nothing while nothing changed.
#pragma once

#include "platform/backend.h"

// Returns whether it drew.
bool PresentChangedRows(PlatformCore& core);
