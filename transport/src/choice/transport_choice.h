// Which readers the transport talks to. The one place this is decided: the transport's
// back end and the HID devices it offers the token library both follow it.
#pragma once

namespace vexakey::transport {

enum class Transport {
  kSimulated,  // reader slots of the simulation directory (tokensim chips)
  kPcsc,       // the readers pcscd offers (pcsc-lite)
};

// $VEXAKEY_TRANSPORT: "sim" or "pcsc". Unset (or another value): the simulation when
// $VEXAKEY_SIM_DIR names a simulation directory, else PC/SC, so a user with pcscd
// running gets real readers without setting anything. Read at every call.
Transport ChosenTransport();

}  // namespace vexakey::transport