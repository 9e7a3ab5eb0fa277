// The modal message box interface now lives beside the other shared core interfaces.
#pragma once

#include "core/common/message_box.h"
