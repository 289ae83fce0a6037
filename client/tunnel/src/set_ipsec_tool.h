// Windows 2000 and XP: the system's policy tool, carried as a resource, written out as
// "SetIPSec.exe" for each policy change and deleted after.
#pragma once

#include <string_view>

#include "vexakey/tunnel/ipsec_tool.h"

namespace vexakey::tunnel {

class SetIpsecTool final : public IpsecTool {
 public:
  // The resource that holds this system's tool.
  constexpr SetIpsecTool(std::string_view resource_type, int resource_number)
      : resource_type_(resource_type), resource_number_(resource_number) {}

  void Install(const IpsecValues& values, TunnelParameters& tunnel, IpsecHost& host) const override;
  void Remove(IpsecHost& host) const override;
  bool UpOnceInstalled() const override { return false; }

 private:
  // True when the tool file was written from the resource.
  bool WriteToolOut(const IpsecHost& host) const;

  std::string_view resource_type_;
  int resource_number_;
};

}  // namespace vexakey::tunnel
