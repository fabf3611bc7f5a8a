#pragma once
// The form now lives in the form library; this name stays for its users.
#include "platform/ui/TForm.h"
