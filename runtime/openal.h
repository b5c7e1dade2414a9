#pragma once
// The sound device on OpenAL Soft, all of it: the output's settings, the device, its wave list and the
// speech stream.
#include "runtime/openalconfig.h"
#include "runtime/openaldevice.h"
#include "runtime/openalstream.h"
#include "runtime/openalwaves.h"
