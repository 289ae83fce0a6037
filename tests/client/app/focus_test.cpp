// Where the keyboard goes: the first field of each page a user types into has the focus
// when its page shows, and keeps it, or gets it back, when a reader refresh or a worker
// disables the fields for a while.
#include "dialog_controls.h"
#include "dialog_fixture.h"
#include "vexakey/admin/admin_worker_dialog.h"
#include "vexakey/state/program_state.h"
#include "vexakey/texts/dlg_page.h"

namespace client_test {
namespace {

using namespace vexakey::app;
using namespace vexakey::state;
namespace texts = vexakey::texts;

class FocusTest : public DialogTest {
 public:
  // The control the dialog gives the keyboard to, or 0.
  int Focused() const {
    for (const ControlSpec& spec : DialogControlSpecs()) {
      if (dialog->focusWidget() == dialog->Control(spec.id)) return spec.id;
    }
    return 0;
  }

  void GoToRouterLogin() {
    Type(1007, "5937");
    Click(1025);
  }
};

// The way to a page from a start with or without a key.
struct PageFocusCase {
  const char* name;
  const Edition* edition;
  bool key;
  void (*steps)(FocusTest&);
  int page;
  int focus;
};

void StayOnThePinPage(FocusTest&) {}
void ClickChange(FocusTest& test) { test.Click(1036); }
void ChangeThenCancel(FocusTest& test) {
  test.Click(1036);
  test.Click(1026);
}
void LogIn(FocusTest& test) { test.GoToRouterLogin(); }
void LogInAndFetchGroups(FocusTest& test) {
  test.GoToRouterLogin();
  test.features.admin_session.groups = {"Sales"};
  test.dialog->ProvisionPage(vexakey::admin::kShowGroupPage);
}

class PageFocusTest : public FocusTest, public ::testing::WithParamInterface<PageFocusCase> {};

TEST_P(PageFocusTest, TheFirstFieldOfThePageHasTheFocus) {
  const PageFocusCase& c = GetParam();
  if (c.key) tokens.InsertKey("key", 0);
  Start(*c.edition);
  c.steps(*this);
  ASSERT_EQ(g_nPage, c.page);
  EXPECT_EQ(Focused(), c.focus);
}

const PageFocusCase kPageFocusCases[] = {
    {"PinPage", &kUserEdition, true, StayOnThePinPage, texts::PAGE_LOGIN, 1007},
    {"AdminPinPage", &kAdminEdition, true, StayOnThePinPage, texts::PAGE_LOGIN, 1007},
    {"ChangePinPage", &kUserEdition, true, ClickChange, texts::PAGE_CHANGE_PIN, 1028},
    {"AdminChangePinPage", &kAdminEdition, true, ClickChange, texts::PAGE_CHANGE_PIN, 1028},
    {"BackFromChangePin", &kUserEdition, true, ChangeThenCancel, texts::PAGE_LOGIN, 1007},
    {"SoftKeyLogin", &kUserEdition, false, ClickChange, texts::PAGE_SOFTKEY_LOGIN, 1008},
    {"AdminRouterLogin", &kAdminEdition, true, LogIn, texts::PAGE_ROUTER_LOGIN, 1008},
    {"AdminGroupPage", &kAdminEdition, true, LogInAndFetchGroups, texts::PAGE_PROVISION, 1011},
};

INSTANTIATE_TEST_SUITE_P(Pages, PageFocusTest, ::testing::ValuesIn(kPageFocusCases),
                         [](const auto& named) { return std::string(named.param.name); });

// The reader refresh disables the PIN field and enables it again while a key is there.
struct EditionCase {
  const char* name;
  const Edition* edition;
};

class PinFieldFocusTest : public FocusTest, public ::testing::WithParamInterface<EditionCase> {};

TEST_P(PinFieldFocusTest, AReaderRefreshLeavesThePinFieldWithTheFocus) {
  tokens.InsertKey("key", 0);
  Start(*GetParam().edition);
  ASSERT_EQ(dialog->RefreshReaders(), 0u);
  EXPECT_EQ(Focused(), 1007);
}

TEST_P(PinFieldFocusTest, AKeyInsertedAfterTheStartBringsTheFocusToThePinField) {
  Start(*GetParam().edition);
  ASSERT_FALSE(Enabled(1007));
  tokens.InsertKey("key", 1);
  ASSERT_EQ(dialog->RefreshReaders(), 0u);
  EXPECT_EQ(Focused(), 1007);
}

TEST_P(PinFieldFocusTest, AControlTheUserChoseKeepsTheFocusThroughARefresh) {
  tokens.InsertKey("key", 0);
  Start(*GetParam().edition);
  dialog->Control(1050)->setFocus();  // the language list
  ASSERT_EQ(dialog->RefreshReaders(), 0u);
  EXPECT_EQ(Focused(), 1050);
}

INSTANTIATE_TEST_SUITE_P(BothEditions, PinFieldFocusTest,
                         ::testing::Values(EditionCase{"User", &kUserEdition}, EditionCase{"Admin", &kAdminEdition}),
                         [](const auto& named) { return std::string(named.param.name); });

TEST_F(FocusTest, ARouterLoginFieldGetsTheFocusBackWhenTheGroupListWorkerEnds) {
  tokens.InsertKey("key", 0);
  Start(kAdminEdition);
  GoToRouterLogin();
  for (const int field : {1008, 1009, 1010}) {
    dialog->Control(field)->setFocus();  // then Login: the worker disables the fields while it runs
    dialog->DisableButtons(1);
    EXPECT_NE(Focused(), field);
    dialog->EnableButtons(1);  // the login failed: the page stays up
    EXPECT_EQ(Focused(), field);
  }
}

}  // namespace
}  // namespace client_test
