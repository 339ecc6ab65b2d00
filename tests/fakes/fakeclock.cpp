#include "fakes/fakeclock.h"
