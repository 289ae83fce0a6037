// Icons 198 (normal) and 196 (connected), drawn here: a key in a shield, grey-blue while
// not connected, green once connected. Also the window icon (128).
#pragma once

#include <QIcon>

namespace vexakey::app {

QIcon TrayIcon(int icon_id);
QIcon WindowIcon();

}  // namespace vexakey::app