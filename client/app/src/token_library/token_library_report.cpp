#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <cstdio>

#include "token_library.h"
#include "vexakey/texts/language.h"
#include "vexakey/texts/messages.h"

namespace vexakey::app {

std::string MissingTokenLibraryText(const std::string& detail) {
  std::string text;
  for (int language = 0; language < texts::kLanguageCount; ++language) {
    text += texts::Pick(texts::kTokenLibraryMissing, language);
    text += "\n\n";
  }
  return text + detail;
}

int ReportMissingTokenLibrary(int argc, char** argv, const std::string& detail) {
  const std::string text = MissingTokenLibraryText(detail);
  std::fprintf(stderr, "%s\n", text.c_str());
  std::fflush(stderr);
  QApplication app(argc, argv);
  QMessageBox box(QMessageBox::Critical, QString::fromUtf8(texts::kProductName.data(),
                                                           static_cast<qsizetype>(texts::kProductName.size())),
                  QString::fromStdString(text), QMessageBox::Ok);
  box.exec();
  return 1;
}

}  // namespace vexakey::app