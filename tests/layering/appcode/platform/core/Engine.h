#pragma once
#include <vector>
#include "shell/Utils.h"
