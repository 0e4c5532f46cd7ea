#pragma once

// The form-state store unit: saving and restoring every form's controls.
#include "uAccessory/background_save.h"
#include "uAccessory/form_state_store.h"
