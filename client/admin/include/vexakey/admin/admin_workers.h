// The administrator edition's two workers: the group list after the router login, and
// the export of a group account to the key now plugged in. Each runs on a thread of its
// own, one at a time, and works on the session the dialog fills during its requests.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "vexakey/admin/admin_worker_dialog.h"
#include "vexakey/host/adapter_list.h"
#include "vexakey/provision/group_list_fetch.h"
#include "vexakey/provision/privilege_pass.h"
#include "vexakey/provision/provision_inputs.h"
#include "vexakey/provision/user_conf_fetch.h"

namespace vexakey::admin {

// What the administrator pages share between the dialog and the workers. The dialog
// writes it only inside the requests a worker waits for (or while no worker runs).
struct AdminSession {
  std::string reader;                  // the key the worker works on
  provision::RouterLogin login;        // request 13 with 1: the login page
  provision::RouterSession router;     // port and version where the last fetch ended
  std::string key_serial;
  std::vector<std::string> groups;     // replaced by each successful group list fetch
  provision::GroupPageValues page;     // request 13 with 2: the group page
  bool pin_failed = false;             // request 14 with 2: the PIN check before an export
};

// What the workers use besides the dialog: how getweb reaches the router, the network
// check, and the PIN the key is formatted with (the one its login verified).
struct AdminWorkerParts {
  platform::Launcher& launcher;
  std::filesystem::path work_folder;  // where getweb runs and leaves its files
  std::function<host::NetworkState()> network;
  std::function<std::string()> user_pin;
};

// Login page: clears the ARP cache, reads the page and the key's serial, checks the
// login and the network, fetches the group list and, when it arrives, shows the group
// page. Failures are told in a message box and leave the login page as it was.
void GroupListWorker(AdminWorkerDialog& dialog, AdminSession& session, const AdminWorkerParts& parts);

// Group page: checks the network, has the PIN verified again, reads the page, fetches
// the user configuration and writes the key; then asks whether to export another key.
void UserConfWorker(AdminWorkerDialog& dialog, AdminSession& session, const AdminWorkerParts& parts);

}  // namespace vexakey::admin
