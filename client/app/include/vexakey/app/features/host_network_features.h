// The host network as the dialog uses it: the login pages' network check and the
// removal of the IPsec policy on the dialog's thread.
#pragma once

#include "vexakey/app/features/feature_result.h"
#include "vexakey/worker/request_dispatch.h"

namespace vexakey::platform {
class AdapterTable;
}

namespace vexakey::app {

// The network as the login pages see it: the adapter a connection would use.
enum class AdapterState { kPresent, kNoNic, kDisconnected, kNotAvailable };

class HostNetworkFeatures {
 public:
  virtual ~HostNetworkFeatures() = default;
  virtual AdapterState GetAdapterList() = 0;  // kDisconnected: adapters, none with an address
  // On the dialog's thread: `dialog` does the policy's requests at once.
  virtual FeatureResult ApplyIpsecPolicy(int mode, worker::WorkerRequestHandler& dialog) = 0;
};

// The host network of this system (adapters by default from the kernel).
class ClientHostNetwork final : public HostNetworkFeatures {
 public:
  // `adapters` must outlive the features; by default the system's.
  explicit ClientHostNetwork(platform::AdapterTable* adapters = nullptr);
  AdapterState GetAdapterList() override;
  FeatureResult ApplyIpsecPolicy(int mode, worker::WorkerRequestHandler& dialog) override;

 private:
  platform::AdapterTable& adapters_;
};

}  // namespace vexakey::app