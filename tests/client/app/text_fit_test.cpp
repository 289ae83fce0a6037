// Every caption, help line and combo text of every page fits its control, in the three
// languages, measured with the metrics of the font the control uses. ctest runs these
// tests at 96 DPI and twice at 120 DPI: scaled (device pixel ratio 1.25) and unscaled
// (fonts given in points grow, the window's pixels do not).
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetricsF>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "dialog_fixture.h"
#include "vexakey/state/program_state.h"
#include "vexakey/texts/captions.h"
#include "vexakey/texts/dlg_page.h"
#include "vexakey/texts/help_lines.h"
#include "vexakey/texts/language.h"

namespace client_test {
namespace {

using namespace vexakey::app;
using namespace vexakey::state;
namespace texts = vexakey::texts;

// Where a control draws its text, in its own pixels.
QRectF TextArea(QWidget* control) {
  if (auto* box = qobject_cast<QCheckBox*>(control)) {
    QStyleOptionButton option;
    option.initFrom(box);
    option.text = box->text();
    return box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
  }
  if (auto* button = qobject_cast<QPushButton*>(control)) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    return button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
  }
  if (auto* combo = qobject_cast<QComboBox*>(control)) {
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    return combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
  }
  return control->contentsRect();
}

// Labels carry help lines padded with spaces; blanks at the end draw nothing.
QString Visible(QString text) {
  while (!text.isEmpty() && text.back().isSpace()) text.chop(1);
  return text;
}

// "" when `text` in `font` fits `area`, else what sticks out. Across: the advance of the
// whole text. Down: the ink, with the baseline where a vertically centred line puts it
// (help lines are 12 pixels high at a pitch of 13: a CJK font's line box is taller than
// the label, its glyphs are not).
std::string Misfit(const QFont& font, const QString& text, const QRectF& area) {
  const QFontMetricsF metrics(font);
  std::ostringstream out;
  const qreal width = metrics.horizontalAdvance(text);
  if (width > area.width()) out << "width " << width << " > " << area.width() << "; ";
  const qreal baseline = area.top() + (area.height() - metrics.height()) / 2 + metrics.ascent();
  const QRectF ink = metrics.tightBoundingRect(text);
  if (baseline + ink.top() < area.top() - 0.5 || baseline + ink.bottom() > area.bottom() + 0.5) {
    out << "ink rows " << baseline + ink.top() << ".." << baseline + ink.bottom() << " outside " << area.top() << ".."
        << area.bottom() << "; ";
  }
  return out.str();
}

// Every text `control` shows now; a combo box shows any of its items.
std::vector<QString> ShownTexts(QWidget* control) {
  if (auto* combo = qobject_cast<QComboBox*>(control)) {
    std::vector<QString> items;
    for (int i = 0; i < combo->count(); ++i) items.push_back(combo->itemText(i));
    return items;
  }
  if (auto* button = qobject_cast<QAbstractButton*>(control)) return {button->text()};
  if (auto* label = qobject_cast<QLabel*>(control)) return {Visible(label->text())};
  return {};
}

std::string Describe(int id, const QString& text, const std::string& misfit) {
  return std::to_string(id) + " \"" + text.toStdString() + "\": " + misfit + "\n";
}

class TextFitTest : public DialogTest {
 protected:
  // The misfits of every shown control of the page the dialog is on, in every language.
  std::string MisfitsOnEveryLanguage(const std::vector<int>& ids) {
    std::string misfits;
    for (int language = 0; language < texts::kLanguageCount; ++language) {
      dialog->OnSelLanguage(language);
      misfits += MisfitsNow(ids, "language " + std::to_string(language) + ": ");
    }
    return misfits;
  }

  std::string MisfitsNow(const std::vector<int>& ids, const std::string& prefix) {
    std::string misfits;
    for (const int id : ids) {
      QWidget* control = dialog->Control(id);
      if (control == nullptr || control->isHidden()) continue;
      for (const QString& text : ShownTexts(control)) {
        if (text.isEmpty()) continue;
        const std::string misfit = Misfit(control->font(), text, TextArea(control));
        if (!misfit.empty()) misfits += prefix + Describe(id, text, misfit);
      }
    }
    return misfits;
  }

  static std::vector<int> TextControls() {
    std::vector<int> ids = {1025, 1026, 1036, 1050, 1040, 1041, 1042, 1043, 1044,
                            1045, 1046, 1049, 1094, 1095, 1059, 1061};
    for (int id = 1106; id <= 1110; ++id) ids.push_back(id);
    return ids;
  }
};

TEST_F(TextFitTest, PinLoginPageFits) {
  tokens.InsertKey("key", 0);
  Start();
  ASSERT_EQ(g_nPage, texts::PAGE_LOGIN);
  EXPECT_EQ(MisfitsOnEveryLanguage(TextControls()), "");
}

TEST_F(TextFitTest, SoftKeyChoiceOnLoginPageFits) {
  Start();
  ASSERT_EQ(Text(1036), "VexaSoftKey");
  EXPECT_EQ(MisfitsOnEveryLanguage(TextControls()), "");
}

TEST_F(TextFitTest, ChangePinPageFits) {
  tokens.InsertKey("key", 0);
  Start();
  Click(1036);
  ASSERT_EQ(g_nPage, texts::PAGE_CHANGE_PIN);
  EXPECT_EQ(MisfitsOnEveryLanguage(TextControls()), "");
}

TEST_F(TextFitTest, SoftKeyLoginPageFits) {
  Start();
  Click(1036);
  ASSERT_EQ(g_nPage, texts::PAGE_SOFTKEY_LOGIN);
  EXPECT_EQ(MisfitsOnEveryLanguage(TextControls()), "");
}

TEST_F(TextFitTest, ConnectionPageFitsConnectedAndNot) {
  tokens.InsertKey("key", 0);
  Start();
  Click(1025);
  ASSERT_EQ(g_nPage, texts::PAGE_CONNECTION);
  EXPECT_EQ(MisfitsOnEveryLanguage(TextControls()), "");
  dialog->SetCaptions(3);  // the connect worker reported success: "Disconnect"
  EXPECT_EQ(MisfitsOnEveryLanguage(TextControls()), "");
}

// The administrator edition's PIN page, router login page and group page (its labels,
// check box, separators and both combo boxes).
TEST_F(TextFitTest, AdministratorPagesFit) {
  tokens.InsertKey("key", 0);
  Start(kAdminEdition);
  std::vector<int> ids = TextControls();
  for (const int id : {1047, 1002, 1048, 1070, 1073, 1074, 1097, 1096, 1102}) ids.push_back(id);
  for (int id = 1084; id <= 1093; ++id) ids.push_back(id);
  for (int id = 1103; id <= 1105; ++id) ids.push_back(id);
  EXPECT_EQ(MisfitsOnEveryLanguage(ids), "");
  dialog->OnSelLanguage(0);
  Type(1007, "5937");
  Click(1025);
  ASSERT_EQ(g_nPage, texts::PAGE_ROUTER_LOGIN);
  EXPECT_EQ(MisfitsOnEveryLanguage(ids), "");
  features.admin_session.groups = {"Sales", "Service"};
  dialog->ProvisionPage(1);
  ASSERT_EQ(g_nPage, texts::PAGE_PROVISION);
  EXPECT_EQ(MisfitsOnEveryLanguage(ids), "");
}

// The administrator edition's pages 1 and 2 show their help lines in the same labels;
// every page's lines are measured where SetHelpLine puts them, in the labels' font.
TEST_F(TextFitTest, HelpLinesOfEveryPageFit) {
  tokens.InsertKey("key", 0);
  Start();
  std::string misfits;
  for (int language = 0; language < texts::kLanguageCount; ++language) {
    dialog->OnSelLanguage(language);
    for (int page = 0; page < texts::kDlgPageCount; ++page) {
      for (const texts::LoginHelp login :
           {texts::LoginHelp::kPin, texts::LoginHelp::kSoftKey, texts::LoginHelp::kAdministrator}) {
        for (const texts::HelpLabel& line : texts::HelpLabels(page, language, login)) {
          QWidget* label = dialog->Control(line.id);
          const QString text = Visible(QString::fromStdString(line.text));
          if (text.isEmpty()) continue;
          const QRectF area(0, 0, line.rect.width, line.rect.height);
          const std::string misfit = Misfit(label->font(), text, area);
          if (!misfit.empty()) {
            misfits += "language " + std::to_string(language) + " page " + std::to_string(page) + ": " +
                       Describe(line.id, text, misfit);
          }
        }
      }
    }
  }
  EXPECT_EQ(misfits, "");
}

}  // namespace
}  // namespace client_test
