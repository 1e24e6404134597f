#pragma once
#include "base/Logger.h"
