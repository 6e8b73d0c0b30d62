#pragma once

#include <QIcon>

#include <string_view>

namespace tarem::qt {

// The icon of a picture button by the picture's name; a null icon for an unknown name.
QIcon PictureIcon(std::string_view picture);

} // namespace tarem::qt
