// Draws the program's icon for the desktop's icon theme: the shield of the window and the
// tray as a scalable SVG and as PNG files of the sizes given, into
// <folder>/scalable/apps/<name>.svg and <folder>/<N>x<N>/apps/<name>.png.
// Usage: app_icon_generate <folder> <name> <size>...
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>

#include <cstdio>

#include "vexakey/app/skin/shield_picture.h"

namespace {

constexpr int kSvgSize = 256;

bool WriteSvg(const QString& path, const QString& name) {
  QSvgGenerator svg;
  svg.setFileName(path);
  svg.setTitle(name);
  svg.setSize(QSize(kSvgSize, kSvgSize));
  svg.setViewBox(QRect(0, 0, kSvgSize, kSvgSize));
  QPainter painter;
  if (!painter.begin(&svg)) return false;
  vexakey::app::PaintShieldWithKey(painter, kSvgSize, QColor(vexakey::app::kShieldBlue));
  return painter.end();
}

bool WritePng(const QString& path, int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  vexakey::app::PaintShieldWithKey(painter, size, QColor(vexakey::app::kShieldBlue));
  painter.end();
  return image.save(path, "PNG");
}

int Fail(const QString& path) {
  std::fprintf(stderr, "app_icon_generate: cannot write %s\n", qPrintable(path));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: app_icon_generate <folder> <name> <size>...\n");
    return 2;
  }
  QGuiApplication app(argc, argv);
  const QString folder = QString::fromLocal8Bit(argv[1]);
  const QString name = QString::fromLocal8Bit(argv[2]);
  const QString svg_folder = folder + QStringLiteral("/scalable/apps");
  QDir().mkpath(svg_folder);
  if (!WriteSvg(svg_folder + "/" + name + ".svg", name)) return Fail(svg_folder);
  for (int i = 3; i < argc; ++i) {
    const int size = QString::fromLocal8Bit(argv[i]).toInt();
    const QString png_folder = QStringLiteral("%1/%2x%2/apps").arg(folder).arg(size);
    QDir().mkpath(png_folder);
    if (size <= 0 || !WritePng(png_folder + "/" + name + ".png", size)) return Fail(png_folder);
  }
  return 0;
}
