// Draws the window's six skin bitmaps and writes them as 24-bit BMP files into the
// folder given, for the build to embed. Usage: skin_bitmaps_generate <folder>
#include <QDir>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>

#include "skin/skin_bitmaps.h"
#include "skin/skin_layout.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: skin_bitmaps_generate <folder>\n");
    return 2;
  }
  QGuiApplication app(argc, argv);  // the pictures carry text
  const QString folder = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(folder);
  for (const int id : vexakey::app::BitmapIds()) {
    const QString path = QStringLiteral("%1/%2.bmp").arg(folder).arg(id);
    if (!vexakey::app::DrawSkinBitmap(id).save(path, "BMP")) {
      std::fprintf(stderr, "skin_bitmaps_generate: cannot write %s\n", qPrintable(path));
      return 1;
    }
  }
  return 0;
}
