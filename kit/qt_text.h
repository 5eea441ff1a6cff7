// Texts of the system (Windows-1256) at the Qt boundary.
#pragma once

#include <QString>
#include <string>
#include <string_view>

#include "platform/cp1256.h"

namespace kit {

inline QString qtText(std::string_view text) { return QString::fromStdString(platform::toUtf8(text)); }
inline std::string systemText(const QString& text) { return platform::fromUtf8(text.toStdString()); }

}  // namespace kit
