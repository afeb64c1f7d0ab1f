// The application icon: every size of the drawn set, built into the program. They are the
// images the package installs in the desktop's icon theme.
#pragma once

#include <QIcon>

QIcon appIcon();
