#pragma once
#include "platform/input/Input.h"
