#include "core/errors/exceptions.h"
