// The window's skin: hit areas, title pictures, dragging, the region, the bitmaps as
// built, the controls' colours, and what the title buttons and the automatic mode do to
// the dialog.
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QWidget>

#include <ostream>

#include "dialog_controls.h"
#include "dialog_fixture.h"
#include "skin/skin_bitmaps.h"
#include "skin/skin_layout.h"
#include "vexakey/state/program_state.h"
#include "vexakey/texts/dlg_page.h"
#include "vexakey/texts/help_lines.h"

namespace client_test {
namespace {

using namespace vexakey::app;
using vexakey::state::g_nPage;

// One point in window coordinates and the title area HitTest must report for it.
struct HitCase {
  int x;
  int y;
  TitleArea area;
};

// GoogleTest finds this by its name and argument types, and prints a failing parameter as "(428,
// 3)" instead of raw bytes.
void PrintTo(const HitCase& c, std::ostream* os) { *os << "(" << c.x << ", " << c.y << ")"; }

class HitTestTable : public ::testing::TestWithParam<HitCase> {};

TEST_P(HitTestTable, PointLandsInItsArea) {
  EXPECT_EQ(HitTest(QPoint(GetParam().x, GetParam().y)), GetParam().area);
}

// The points sit on both sides of each edge. The buttons cover rows 3 to 24, the hide button
// columns 428 to 449 and the close button 451 to 472, which leaves column 450 to the drag band.
// The band itself reaches column 480 and row 60 inclusive, so (480, 60) is in it while (481, 30)
// and (200, 61) are not.
INSTANTIATE_TEST_SUITE_P(Skin, HitTestTable,
                         ::testing::Values(HitCase{428, 3, TitleArea::kHideButton},
                                           HitCase{449, 24, TitleArea::kHideButton},
                                           HitCase{450, 10, TitleArea::kDragBand},  // neither button
                                           HitCase{451, 3, TitleArea::kCloseButton},
                                           HitCase{472, 24, TitleArea::kCloseButton},
                                           HitCase{427, 10, TitleArea::kDragBand},
                                           HitCase{473, 10, TitleArea::kDragBand},
                                           HitCase{440, 2, TitleArea::kDragBand},
                                           HitCase{440, 25, TitleArea::kDragBand},
                                           HitCase{460, 25, TitleArea::kDragBand},
                                           HitCase{0, 0, TitleArea::kDragBand},
                                           HitCase{480, 60, TitleArea::kDragBand},
                                           HitCase{200, 61, TitleArea::kElsewhere},
                                           HitCase{481, 30, TitleArea::kElsewhere},
                                           HitCase{-1, 30, TitleArea::kElsewhere}));

TEST(SkinLayout, EachButtonAndKindHasItsTitlePicture) {
  using B = TitleButton;
  using K = TitleHighlight;
  EXPECT_EQ(TitleBitmap(B::kHide, K::kHover), 165);
  EXPECT_EQ(TitleBitmap(B::kClose, K::kHover), 166);
  EXPECT_EQ(TitleBitmap(B::kHide, K::kPressed), 179);
  EXPECT_EQ(TitleBitmap(B::kClose, K::kPressed), 180);
  // With no button or no highlight the answer falls back to the plain strip, 164, so a caller need
  // not treat those combinations apart.
  for (const B button : {B::kNone, B::kHide, B::kClose}) EXPECT_EQ(TitleBitmap(button, K::kNone), 164);
  for (const K kind : {K::kHover, K::kPressed}) EXPECT_EQ(TitleBitmap(B::kNone, kind), 164);
}

// The step from (100, 50) to (130, 40) is 130 - 100 = 30 across and 40 - 50 = -10 down. The last
// point advances even with the button up, so a drag begun later starts from where the pointer is
// and the window does not jump.
TEST(SkinLayout, DragMovesByTheDistanceFromTheLastPointOnlyWithTheButtonDown) {
  const DragStep held = DragMove(QPoint(100, 50), QPoint(130, 40), true);
  ASSERT_TRUE(held.move_by.has_value());
  EXPECT_EQ(*held.move_by, QPoint(30, -10));
  EXPECT_EQ(held.last_point, QPoint(130, 40));
  const DragStep hovering = DragMove(QPoint(100, 50), QPoint(130, 40), false);
  EXPECT_FALSE(hovering.move_by.has_value());
  EXPECT_EQ(hovering.last_point, QPoint(130, 40));
}

TEST(SkinLayout, RegionRoundsTheTopCornersAndCutsTheBottomRows) {
  // The height of 390 less the 20 cut rows leaves rows 0 to 369, which is why the checks below
  // pair row 369 with row 370.
  const QRegion region = WindowRegion(480, 390);
  EXPECT_FALSE(region.contains(QPoint(0, 0)));
  EXPECT_FALSE(region.contains(QPoint(480, 0)));
  EXPECT_TRUE(region.contains(QPoint(6, 1)));
  EXPECT_TRUE(region.contains(QPoint(240, 0)));
  EXPECT_TRUE(region.contains(QPoint(0, 12)));
  EXPECT_TRUE(region.contains(QPoint(480, 369)));  // width + 1: the last column stays
  EXPECT_TRUE(region.contains(QPoint(0, 369)));    // square bottom corners
  EXPECT_FALSE(region.contains(QPoint(0, 370)));   // the bottom 20 rows are cut
  EXPECT_FALSE(region.contains(QPoint(240, 389)));
}

// The bits per pixel a BMP file states in its header.
int BmpBitsPerPixel(const QString& path) {
  QFile file(path);
  // -1 marks a file that can't be opened, is too short or lacks the BMP signature; no real depth
  // equals it, so the comparison with 24 fails.
  if (!file.open(QIODevice::ReadOnly)) return -1;
  const QByteArray header = file.read(30);
  if (header.size() < 30 || !header.startsWith("BM")) return -1;
  // The depth is a little-endian 16-bit field at offset 28, so 30 bytes are enough. For 24 bits
  // the bytes are 24 and 0, giving 24 | 0 << 8 = 24. The casts keep a byte above 127 from turning
  // negative.
  return static_cast<unsigned char>(header[28]) | (static_cast<unsigned char>(header[29]) << 8);
}

TEST(SkinBitmaps, SixBuiltInBitmapsOfTheirSizesAt24BitsPerPixelAsDrawn) {
  for (const int id : BitmapIds()) {
    const QImage& image = SkinBitmap(id);
    ASSERT_FALSE(image.isNull()) << id;
    EXPECT_EQ(image.size(), BitmapSize(id)) << id;
    EXPECT_EQ(BmpBitsPerPixel(SkinBitmapPath(id)), 24) << id;
    // The build drew them with the same fonts: decoded, they are the drawing itself.
    EXPECT_EQ(image.convertToFormat(QImage::Format_RGB32), DrawSkinBitmap(id).convertToFormat(QImage::Format_RGB32))
        << id;
    // Compares addresses, not pixels: a second request must return the same object, so references
    // held by callers stay good.
    EXPECT_EQ(&SkinBitmap(id), &image) << id << ": decoded once and kept";
  }
  EXPECT_EQ(BitmapSize(225), QSize(480, 370));
  EXPECT_EQ(BitmapSize(164), QSize(480, 29));
  // An id without a bitmap yields a null image, which callers can test for.
  EXPECT_TRUE(SkinBitmap(226).isNull());
}

TEST(SkinBitmaps, HelpAreaIsTheHelpLinesGround) {
  const QImage& skin = SkinBitmap(kSkinBitmap);
  const vexakey::texts::Rect& area = vexakey::texts::kHelpArea;
  for (int y = area.y; y < area.y + area.height; ++y) {
    for (int x = area.x; x < area.x + area.width; ++x) {
      // ASSERT rather than EXPECT, so a wrong ground stops at the first bad pixel instead of
      // reporting thousands.
      ASSERT_EQ(skin.pixelColor(x, y), kHelpBackground) << x << "," << y;
    }
  }
}

// Columns where two pictures differ.
std::pair<int, int> DifferingColumns(const QImage& a, const QImage& b, int rows) {
  // Both stay -1 when the compared rows are identical, which makes a caller's lower-bound check
  // fail instead of passing unnoticed. The result is the outer span of the differences, not a list
  // of columns. Both images need at least the given number of rows, and b must be as wide as a.
  int first = -1;
  int last = -1;
  for (int x = 0; x < a.width(); ++x) {
    for (int y = 0; y < rows; ++y) {
      if (a.pixel(x, y) == b.pixel(x, y)) continue;
      if (first < 0) first = x;
      // Columns are visited left to right, so the latest difference is also the rightmost one.
      last = x;
    }
  }
  return {first, last};
}

TEST(SkinBitmaps, TitlePicturesChangeOnlyTheirButton) {
  const QImage& plain = SkinBitmap(kTitlePlain);
  // The plain strip is the skin's own title band, buttons aside: no seam where it lies.
  const QImage band = SkinBitmap(kSkinBitmap).copy(0, 0, kSkinWidth, kTitleStripHeight);
  const auto [seam_first, seam_last] = DifferingColumns(plain, band, kTitleStripHeight);
  // The lower bound also demands that some difference exists: equal strips would give -1. QRect's
  // right() is the last column inside the rectangle, so the upper bound is inclusive.
  EXPECT_GE(seam_first, kTitleButtonsRect.left());
  EXPECT_LE(seam_last, kTitleButtonsRect.right());
  struct Lit {
    int id;
    int left;   // the button's hit columns
    int right;
  };
  for (const Lit lit : {Lit{kTitleHideHover, 428, 449}, Lit{kTitleHidePressed, 428, 449},
                        Lit{kTitleCloseHover, 451, 472}, Lit{kTitleClosePressed, 451, 472}}) {
    const auto [first, last] = DifferingColumns(SkinBitmap(lit.id), plain, kTitleStripHeight);
    EXPECT_GE(first, lit.left) << lit.id;
    EXPECT_LE(last, lit.right) << lit.id;
    // Already implied by the check on the left edge; it is here for its message, which names the
    // cause when the lit picture equals the plain one and first is -1.
    EXPECT_GE(first, 0) << lit.id << " looks like the plain strip";
  }
  // Staying within the button's columns does not prove that the two states look different, so they
  // are compared directly.
  EXPECT_NE(SkinBitmap(kTitleHideHover), SkinBitmap(kTitleHidePressed));
  EXPECT_NE(SkinBitmap(kTitleCloseHover), SkinBitmap(kTitleClosePressed));
}

// Sends mouse events straight to the dialog, with no real pointer involved. sendEvent delivers
// before it returns, so a test can check the effect on the next line.
class SkinDialogTest : public DialogTest {
 protected:
  // Follows Qt's conventions: a move names no button as its cause, and held lists the buttons down
  // after the event, so a release passes none.
  void Mouse(QEvent::Type type, QPoint at, Qt::MouseButtons held) {
    const QPointF local(at);
    // Worked out anew for each event, because a drag moves the window and with it the global
    // position of the same local point.
    const QPointF global(dialog->mapToGlobal(at));
    QMouseEvent event(type, local, global, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(dialog.get(), &event);
  }
  void Press(QPoint at) { Mouse(QEvent::MouseButtonPress, at, Qt::LeftButton); }
  void Release(QPoint at) { Mouse(QEvent::MouseButtonRelease, at, Qt::NoButton); }
  void Move(QPoint at, bool held) { Mouse(QEvent::MouseMove, at, held ? Qt::LeftButton : Qt::NoButton); }

  // The key goes in before Start so that the dialog finds it while starting. The events are then
  // processed so that the window has settled before a test uses it.
  void StartShown() {
    tokens.InsertKey("key", 0);
    Start();
    dialog->show();
    QCoreApplication::processEvents();
  }
};

TEST_F(SkinDialogTest, WindowHasNoSystemFrameAndTheRegionOfItsSize) {
  Start();
  EXPECT_TRUE(dialog->windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_EQ(dialog->size(), QSize(vexakey::app::kWindowWidth, vexakey::app::kWindowHeight));
  // The mask must equal the region computed from the same size; a change of one without the other
  // fails here.
  EXPECT_EQ(dialog->mask(), WindowRegion(vexakey::app::kWindowWidth, vexakey::app::kWindowHeight));
}

TEST_F(SkinDialogTest, ControlsTakeTheirColours) {
  Start();
  const auto text = [&](int id) { return dialog->Control(id)->palette().color(QPalette::WindowText); };
  const auto ground = [&](int id) { return dialog->Control(id)->palette().color(QPalette::Window); };
  const auto filled = [&](int id) { return dialog->Control(id)->autoFillBackground(); };
  // These controls paint their own opaque ground, so both the colour and the fill flag matter:
  // without the fill the palette's ground would not be drawn.
  for (int id = 1106; id <= 1110; ++id) {
    EXPECT_EQ(text(id), QColor(63, 77, 188)) << id;
    EXPECT_EQ(ground(id), QColor(200, 200, 200)) << id;
    EXPECT_TRUE(filled(id)) << id;
  }
  for (int id = 1111; id <= 1116; ++id) {
    EXPECT_EQ(text(id).alpha(), 0) << id;  // the marks show nothing over the skin
    EXPECT_FALSE(filled(id)) << id;
  }
  EXPECT_EQ(text(1040), QColor(0, 0, 0));
  EXPECT_FALSE(filled(1040));  // transparent over the skin
  EXPECT_EQ(ground(1061), QColor(139, 194, 23));
  EXPECT_TRUE(filled(1061));
  EXPECT_FALSE(filled(1025));
}

// Where the marks lie the window looks as just above them (the frame's left edge, then
// the panel): no block of their own, and none of the skin's, over the frame.
TEST_F(SkinDialogTest, NothingMarksTheBottomLeftOfTheWindow) {
  StartShown();
  // Starts as a null rectangle, which a union ignores, so the result is the smallest rectangle
  // around all six marks.
  QRect marks;
  for (int id = 1111; id <= 1116; ++id) marks |= dialog->Control(id)->geometry();
  // Hidden marks would leave the skin untouched and let the pixel comparison pass without testing
  // anything.
  ASSERT_TRUE(dialog->Control(1111)->isVisible());
  const QImage window = dialog->grab().toImage();
  // A reference row four pixels above the marks. Each pixel is compared with the one in its own
  // column there, so vertical edges of the frame are allowed and anything that changes downwards
  // is not.
  const int above = marks.top() - 4;
  for (int y = marks.top(); y <= marks.bottom(); ++y) {
    for (int x = marks.left(); x <= marks.right(); ++x) {
      ASSERT_EQ(window.pixelColor(x, y), window.pixelColor(x, above)) << x << "," << y;
    }
  }
}

TEST_F(SkinDialogTest, ReleaseOverHideButtonHidesTheWindowAndTheClientRuns) {
  StartShown();
  Press(QPoint(440, 10));
  Release(QPoint(440, 10));
  EXPECT_TRUE(dialog->isHidden());
  EXPECT_EQ(process_ends, 0);
  EXPECT_FALSE(features.Called("UpdateTrayIcon 5"));  // the tray icon stays
}

// The title buttons as the window draws them, compared with the plain strip.
TEST_F(SkinDialogTest, TheWindowComesBackFromTheTrayWithItsHideButtonNoLongerLit) {
  StartShown();
  // grab renders the dialog's current state each time it is called. Both sides are converted to
  // RGB32 because images of different formats never compare equal.
  const auto buttons = [&] { return dialog->grab(kTitleButtonsRect).toImage().convertToFormat(QImage::Format_RGB32); };
  const QImage plain = SkinBitmap(kTitlePlain).copy(kTitleButtonsRect).convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(buttons(), plain);
  // No button is held, so this is hovering and not a drag.
  Move(QPoint(440, 10), false);
  ASSERT_NE(buttons(), plain);  // lit under the pointer
  Press(QPoint(440, 10));
  Release(QPoint(440, 10));
  ASSERT_TRUE(dialog->isHidden());
  dialog->show();  // as the tray's Open does
  QCoreApplication::processEvents();
  // No move or leave event was sent between the hiding and this check, so the highlight must have
  // been cleared by the release, the hiding or the showing.
  EXPECT_EQ(buttons(), plain);
  Move(QPoint(460, 10), false);
  ASSERT_NE(buttons(), plain);
  // Sent by hand, since no real pointer leaves the window. The highlight has to go without a
  // further move event.
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(dialog.get(), &leave);
  EXPECT_EQ(buttons(), plain);
}

TEST_F(SkinDialogTest, ReleaseOverCloseButtonEndsAtOnceWhileNotConnected) {
  StartShown();
  // No press comes first: the release alone triggers the button.
  Release(QPoint(460, 10));
  EXPECT_EQ(process_ends, 1);
  EXPECT_TRUE(boxes.questions.empty());
}

TEST_F(SkinDialogTest, ReleaseOverCloseButtonWhileConnectedAsksFirst) {
  StartShown();
  Click(1025);
  ASSERT_EQ(g_nPage, vexakey::texts::PAGE_CONNECTION);
  dialog->SetCaptions(3);  // connected: 1025 reads "Disconnect"
  // The script of answers is empty, and ScriptedMessageBoxes answers No to such a question.
  Release(QPoint(460, 10));  // answered No
  EXPECT_EQ(process_ends, 0);
  EXPECT_EQ(boxes.texts, std::vector<std::string>{"你確定要中止VPN連線嗎?"});
  // Equal lists mean that the one box shown was a Yes/No question and not a plain message.
  EXPECT_EQ(boxes.questions, boxes.texts);
  // Consumed by the next question, so the second release ends the client.
  boxes.answers.push_back(true);
  Release(QPoint(460, 10));
  EXPECT_EQ(process_ends, 1);
}

TEST_F(SkinDialogTest, PointBetweenTheButtonsAndReleaseElsewhereDoNothing) {
  StartShown();
  // Column 450 lies between the buttons, in the drag band.
  Release(QPoint(450, 10));
  Press(QPoint(440, 10));
  // The release point decides: a press on the hide button is cancelled by letting go elsewhere.
  Release(QPoint(200, 200));
  EXPECT_FALSE(dialog->isHidden());
  EXPECT_EQ(process_ends, 0);
}

TEST_F(SkinDialogTest, DraggingTheTopBandMovesTheWindowAndTheBodyDoesNot) {
  StartShown();
  // Sets the point the drag is measured from without moving the window. The held move to (130, 50)
  // then shifts it by (30, 20).
  Move(QPoint(100, 30), false);  // the last drag point
  const QPoint before = dialog->pos();
  Move(QPoint(130, 50), true);
  EXPECT_EQ(dialog->pos(), before + QPoint(30, 20));
  const QPoint dragged = dialog->pos();
  // Row 200 is below the band, which ends at row 60, so a held move there must leave the window in
  // place.
  Move(QPoint(100, 200), true);  // below the band
  EXPECT_EQ(dialog->pos(), dragged);
}

// With or without a tray on the desktop.
class AutomaticModeSkinTest : public SkinDialogTest, public ::testing::WithParamInterface<bool> {};

TEST_P(AutomaticModeSkinTest, TheWindowHidesWheneverItShowsWhereATrayHoldsTheClient) {
  const bool tray = GetParam();
  features.tray_exists = tray;
  Start();
  // Set after Start, so the dialog has to consult the mode when it is shown and not just when it
  // is built.
  vexakey::state::SetCmdLine("/opt/vexakey/VexaKey -A", true);
  // Shown twice, because hiding on the first show alone would not be enough: the second pass shows
  // the window again after it was hidden.
  for (int attempt = 0; attempt < 2; ++attempt) {
    dialog->show();
    // repaint draws at once and processEvents runs whatever was queued, so a hide started from
    // either has taken effect before the check.
    dialog->repaint();
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog->isHidden(), tray) << attempt;  // without a tray nothing else would bring it back
  }
  // With the mode off the same dialog must stay visible, tray or not. This also leaves the shared
  // command line without the switch for the tests that follow.
  vexakey::state::SetCmdLine("/opt/vexakey/VexaKey", false);
  dialog->show();
  QCoreApplication::processEvents();
  EXPECT_FALSE(dialog->isHidden());
}

// The lambda replaces the default numeric suffixes, so a failure names the desktop it ran on.
INSTANTIATE_TEST_SUITE_P(Desktops, AutomaticModeSkinTest, ::testing::Bool(),
                         [](const auto& named) { return std::string(named.param ? "WithATray" : "WithoutATray"); });

}  // namespace
}  // namespace client_test
