// RefreshReaders: which readers hold a token, and what follows from it.
#include <QAbstractButton>
#include <QComboBox>

#include "vexakey/app/vpn_client_dlg.h"
#include "vexakey/state/program_state.h"
#include "vexakey/texts/captions.h"
#include "vexakey/texts/dlg_page.h"
#include "UTAPI.h"

namespace vexakey::app {

std::uint32_t CVPNClientDlg::RefreshReaders() {
  const std::string no_token_caption =
      edition_.administrator ? std::string(texts::Pick(texts::kChangeCaption, state::g_nLanguage))
                             : std::string(texts::kSoftKeyCaption);
  SetEnabled(1059, false);
  SetEnabled(1007, false);
  SetControlText(1036, no_token_caption);
  SetEnabled(1036, !edition_.administrator);

  auto* readers = static_cast<QComboBox*>(Control(1029));
  readers->clear();
  // A reader whose state cannot be read (gone since the list was read, or pcscd stopped)
  // holds no key to use: the others are still looked at, and the key's reader is not
  // kept, so that a vanished reader counts as a pulled key. The first failure is returned.
  std::uint32_t failure = 0;
  for (const std::string& reader : reader_list_) {
    std::uint32_t state = 0;
    if (const std::uint32_t status = services_.readers->GetDevState(reader, &state); status != 0) {
      if (failure == 0) failure = status;
      continue;
    }
    if (state != UT_DEV_STATE_PRESENT) continue;
    readers->addItem(QString::fromStdString(reader));
    for (const int id : {1036, 1059, 1007}) SetEnabled(id, true);
    SetControlText(1036, texts::Pick(texts::kChangeCaption, state::g_nLanguage));
  }
  readers->setCurrentIndex(readers->count() > 0 ? 0 : -1);
  state::SetReader(readers->currentText().toStdString());

  if (state::g_nPage == texts::PAGE_LOGIN) {
    ShowHelpText();  // the login help depends on 1036's caption
    update();
  }
  if (edition_.administrator) return failure;  // a pulled key only disables the PIN controls there
  if (state::g_szCmdLine.Automatic() && state::g_szReader.empty()) {
    ExitClient();
  } else if (state::g_szReader.empty() && state::g_nPage == texts::PAGE_CONNECTION && !state::g_bSoftKey && !ending_) {
    EndAfterKeyPulled();  // pulling the key ends the tunnel and the program
  }
  return failure;
}

int CVPNClientDlg::OnReaderChange(void* user) {
  // On the token library's thread: the dialog's thread does the work.
  auto* dialog = static_cast<CVPNClientDlg*>(user);
  QMetaObject::invokeMethod(dialog, [dialog] { dialog->OnReadersChanged(); }, Qt::QueuedConnection);
  return 0;
}

void CVPNClientDlg::OnReadersChanged() {
  if (key_job_running_) {
    readers_changed_in_job_ = true;  // the job reads the reader in use on its own thread
    return;
  }
  // A reader that cannot be watched (gone again already) is still listed and looked at.
  WatchListedReaders();
  RefreshReaders();
}

}  // namespace vexakey::app