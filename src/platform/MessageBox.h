#pragma once
// The modal boxes now live in the form library; this name stays for its users.
#include "platform/ui/Dialogs.h"
