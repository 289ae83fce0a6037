// The skin's pictures. DrawSkinBitmap paints them from code; the build runs it once
// (skin_bitmaps_generate) and embeds the results as 24-bit bitmaps, which the window
// loads with SkinBitmap. The title band of bitmap 225 and the plain title strip 164 are
// one drawing, so a title picture laid over the skin shows no seam.
#pragma once

#include <QImage>
#include <QString>

namespace vexakey::app {

// Bitmap `id` (225, 164, 165, 166, 179 or 180) drawn afresh; a null image for another id.
// Draws text, so a QGuiApplication must exist.
QImage DrawSkinBitmap(int id);

// The resource path of bitmap `id`.
QString SkinBitmapPath(int id);

// Bitmap `id` as built into the program; a null image for an unknown id.
const QImage& SkinBitmap(int id);

}  // namespace vexakey::app
