/*
 * UT_CheckToken: whether the card behind a handle is one of our tokens, asked before
 * anything that would change a card (a PIN, an erase, a format) is sent to it. Readers
 * hold other cards too (a laptop's reader with an ID card, another maker's USB token);
 * such a card gets only the identifying commands. Header only (it adds no export to the
 * library), like UT_StatusName.
 *
 * The card is one of ours when its answer-to-reset names one of the token models, it
 * selects the token's master file, and it gives the chip's 8-byte serial number. The
 * ATR alone says too little: many cards carry 0x01 or 0x03 where our models do.
 */
#ifndef UT_TOKEN_CHECK_H
#define UT_TOKEN_CHECK_H

#include "UTAPI.h"

#ifdef __cplusplus
extern "C" {
#endif

/* What UT_CheckToken returns for a card that is not one of our tokens (the transport's
   UTC_E_CARD_UNSUPPORTED, which it gives for a card without the chip's serial number). */
#define UT_NOT_OUR_TOKEN 0x8010001Cu

/* The model an answer-to-reset names: byte 4 (TS is byte 0) gives the model, byte 5 tells
   model 4 from model 3. UT_MODEL_NONE for an answer that matches no row. */
static inline TokenModel UT_ModelOfAtr(const uint8_t* atr, uint32_t length) {
  if (length < 5) return UT_MODEL_NONE;
  switch (atr[4]) {
    case 0x15:
      return UT_MODEL_1;
    case 0x01:
      return UT_MODEL_2;
    case 0x03:
      if (length < 6) return UT_MODEL_NONE;
      return atr[5] < 0x40 ? UT_MODEL_3 : UT_MODEL_4;
    default:
      return UT_MODEL_NONE;
  }
}

/* A status word the card answered (as opposed to a failure of the transport). */
static inline int UT_IsCardRefusal(UT_STATUS status) {
  return (status & 0xFFFF0000u) == UT_ERR_STATUS_WORD_BASE && (status & 0xFFFFu) >= 0x6000u;
}

/* UT_OK for one of our tokens, UT_NOT_OUR_TOKEN for another card, or the status of a call
   that failed on the way (a card pulled out or reset, pcscd gone). Leaves the master file
   selected; call it inside the job's transaction. */
static inline UT_STATUS UT_CheckToken(UT_HANDLE handle) {
  uint8_t atr[64];
  uint8_t serial[8];
  uint32_t length = sizeof atr;
  UT_STATUS status = UT_GetATR(handle, atr, &length);
  if (status != UT_OK) return status;
  if (length > sizeof atr) length = sizeof atr; /* a transport reporting more is not believed */
  if (UT_ModelOfAtr(atr, length) == UT_MODEL_NONE) return UT_NOT_OUR_TOKEN;
  status = UT_BacktoMDir(handle);
  if (UT_IsCardRefusal(status)) return UT_NOT_OUR_TOKEN;
  if (status != UT_OK) return status;
  status = UT_GetSerialNum(handle, serial);
  return status == UT_NOT_OUR_TOKEN || UT_IsCardRefusal(status) ? UT_NOT_OUR_TOKEN : status;
}

#ifdef __cplusplus
}
#endif

#endif /* UT_TOKEN_CHECK_H */
