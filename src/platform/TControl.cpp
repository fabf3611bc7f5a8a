#include "platform/TControl.h"
