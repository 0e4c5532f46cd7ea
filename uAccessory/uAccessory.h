// SPDX-FileCopyrightText: 2026 The Tarvelon developers <maintainers@tarvelon.org>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The form-state store unit: saving and restoring every form's controls.
#include "uAccessory/background_save.h"
#include "uAccessory/form_state_store.h"
