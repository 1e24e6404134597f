#pragma once
#include "shell/Utils.h"
