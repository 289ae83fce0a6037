#include "about_box.h"

#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <string>

#include "version_label.h"
#include "vexakey/texts/tray_texts.h"

namespace vexakey::app {
namespace {

QString Q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The control number becomes the object name, so findChild can locate the label.
QLabel* Label(QDialog& box, int id, const QString& text) {
  auto* label = new QLabel(text, &box);
  label->setObjectName(QString::number(id));
  label->setAttribute(Qt::WA_TranslucentBackground);  // black text on a transparent background
  label->setStyleSheet("color: black; background: transparent;");
  return label;
}

}  // namespace

std::unique_ptr<QDialog> MakeAboutBox(QWidget* parent, int language) {
  auto box = std::make_unique<QDialog>(parent);
  box->setWindowTitle(Q(texts::kAboutCaption));
  box->setModal(true);
  auto* layout = new QVBoxLayout(box.get());
  QLabel* version = Label(*box, 1051, Q(AboutVersionText(language)));
  QFont heavy = version->font();
  heavy.setPointSize(10);
  heavy.setWeight(QFont::Black);
  version->setFont(heavy);
  layout->addWidget(version);
  layout->addWidget(Label(*box, 1052, Q(texts::Pick(texts::kAboutRights, language))));
  auto* ok = new QPushButton(Q(texts::Pick(texts::kAboutOk, language)), box.get());
  ok->setObjectName("1");
  ok->setDefault(true);
  QObject::connect(ok, &QPushButton::clicked, box.get(), &QDialog::accept);
  layout->addWidget(ok, 0, Qt::AlignRight);
  return box;
}

// The temporary pointer lives to the end of the full expression, so the box is destroyed only
// after exec returns.
void ShowAboutBox(QWidget* parent, int language) { MakeAboutBox(parent, language)->exec(); }

}  // namespace vexakey::app