// The administrator edition's workers: the group list after the router login and the
// export of a group account to a key. The dialog handles their requests and keeps the
// pages; the session is what both sides share.
#pragma once

#include <QObject>

#include "vexakey/admin/admin_workers.h"
#include "vexakey/app/features/feature_result.h"

namespace vexakey::app {

class AdminFeatures {
 public:
  virtual ~AdminFeatures() = default;
  // The values the pages and the workers share (the dialog writes them only while no
  // worker runs or while the worker waits for one of its requests).
  virtual admin::AdminSession& Session() = 0;
  // Start the worker on a thread of its own; it posts its requests to `dialog`.
  virtual FeatureResult StartGroupListWorker(QObject* dialog) = 0;
  virtual FeatureResult StartUserConfWorker(QObject* dialog) = 0;
};

// The workers over getweb in the current directory (the work folder after the login),
// the host's adapters and the PIN the login verified.
class ClientAdmin final : public AdminFeatures {
 public:
  admin::AdminSession& Session() override { return session_; }
  FeatureResult StartGroupListWorker(QObject* dialog) override;
  FeatureResult StartUserConfWorker(QObject* dialog) override;

 private:
  admin::AdminSession session_;
};

}  // namespace vexakey::app