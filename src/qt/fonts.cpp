/*
 * Builds the window's two fonts, each with a pixel size and a style hint, so a fallback of the
 * same kind is used when the named family is missing.
 */
#include "qt/fonts.h"

namespace tarem::qt {

QFont UiFont() {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

QFont LogFont() {
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPixelSize(12);
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    return font;
}

} // namespace tarem::qt
