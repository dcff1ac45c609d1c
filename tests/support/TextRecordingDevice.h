#pragma once

#include "output/TextRunDevice.h"

/// The tests' name for the sheet that keeps the text runs painted on it (A4 at a chosen resolution).
using TextRecordingDevice = TextRunDevice;
