// The owners of memory blocks.
//
// Every block of the memory manager carries the id of the code that asked for it, so that the
// memory report (DEFRAG.ERR) can say who holds what. The list below is the one place the ids and
// their names live: it is expanded into the MemoryId enum and into the name table the report
// prints. Ids 7, 8, 11, 53 and 99 were never given a name; 0 and anything above 156 belong to
// nobody in particular (MemTagMemory treats them, and MID_MMEM, as "no owner yet").
#pragma once

#include "core/types.h"

// X(name, value): one line per id, in the order of their values.
#define TEEMARK_MEMORY_IDS(X) \
  X(MID_BITMAP, 1) \
  X(MID_TEXT, 2) \
  X(MID_TEXTINFO, 3) \
  X(MID_DATA, 4) \
  X(MID_USER1, 5) \
  X(MID_INTHANDLER, 6) \
  X(MID_LISTBOX, 9) \
  X(MID_SCROLLBAR, 10) \
  X(MID_DRMDATA, 12) \
  X(MID_CMNT_PP, 13) \
  X(MID_CMNTDSFX1, 14) \
  X(MID_CMNTDSFX2, 15) \
  X(MID_CMNTRULE, 16) \
  X(MID_CMNTSLIST, 17) \
  X(MID_CMNT_SPARE, 18) \
  X(MID_KLXTMP_TEST, 19) \
  X(MID_IPXDATA, 20) \
  X(MID_MAT1, 21) \
  X(MID_MAT2, 22) \
  X(MID_MAT3, 23) \
  X(MID_MAT4, 24) \
  X(MID_GRID6, 25) \
  X(MID_ZB1, 26) \
  X(MID_ZB2, 27) \
  X(MID_ZB3, 28) \
  X(MID_GRID1, 29) \
  X(MID_GRID2, 30) \
  X(MID_GRID3, 31) \
  X(MID_GRID4, 32) \
  X(MID_GRID5, 33) \
  X(MID_SCREEN, 34) \
  X(MID_PLYR, 35) \
  X(MID_HUFF, 36) \
  X(MID_GCONF, 37) \
  X(MID_PREF, 38) \
  X(MID_RDJPEG, 39) \
  X(MID_ECB, 40) \
  X(MID_IMGRD, 41) \
  X(MID_PEGG, 42) \
  X(MID_SWING, 43) \
  X(MID_MEM, 44) \
  X(MID_PLANV, 45) \
  X(MID_FLAGP, 46) \
  X(MID_VBE, 47) \
  X(MID_PHOTO, 48) \
  X(MID_GAME, 49) \
  X(MID_CHOOSE, 50) \
  X(MID_VID, 51) \
  X(MID_WIN, 52) \
  X(MID_SLIDERBAR, 54) \
  X(MID_SLDARROW, 55) \
  X(MID_RADIO_B, 56) \
  X(MID_COURSE, 57) \
  X(MID_RECT_INFO, 58) \
  X(MID_CRUSHER, 59) \
  X(MID_SAVING, 60) \
  X(MID_MAT5, 61) \
  X(MID_MAT6, 62) \
  X(MID_MAT7, 63) \
  X(MID_MAT8, 64) \
  X(MID_MAT9, 65) \
  X(MID_FENN, 66) \
  X(MID_MAT10, 67) \
  X(MID_MAT11, 68) \
  X(MID_MAT12, 69) \
  X(MID_MAT13, 70) \
  X(MID_MAT14, 71) \
  X(MID_PRFSIMPLE, 72) \
  X(MID_FILELOAD, 73) \
  X(MID_FEEDBACK, 74) \
  X(MID_STBOX, 75) \
  X(MID_STTXTWIN, 76) \
  X(MID_QSTART, 77) \
  X(MID_MAT15, 78) \
  X(MID_MAT16, 79) \
  X(MID_MAT17, 80) \
  X(MID_MAT18, 81) \
  X(MID_MAT19, 82) \
  X(MID_MAT20, 83) \
  X(MID_PCSPC, 84) \
  X(MID_KLX1DATA, 85) \
  X(MID_KLX2DATA, 86) \
  X(MID_KLX3DATA, 87) \
  X(MID_KLX4DATA, 88) \
  X(MID_KLX5DATA, 89) \
  X(MID_REMEM, 90) \
  X(MID_MMEM, 91) \
  X(MID_IPX, 92) \
  X(MID_TCPIP, 93) \
  X(MID_DIRE, 94) \
  X(MID_LOOKUP, 95) \
  X(MID_LSERVER, 96) \
  X(MID_LCLIENT, 97) \
  X(MID_GSERVER, 98) \
  X(MID_GCLIENT, 100) \
  X(MID_NETCOMM, 101) \
  X(MID_INTERNAL, 102) \
  X(MID_LOADDRV, 103) \
  X(MID_QUEUE, 104) \
  X(MID_LINKBOOK, 105) \
  X(MID_NETLIST, 106) \
  X(MID_NETQUEUES, 107) \
  X(MID_CHATLIST, 108) \
  X(MID_NETCHAT, 109) \
  X(MID_NETNAMES, 110) \
  X(MID_NETSETUP, 111) \
  X(MID_TCPIPGUI, 112) \
  X(MID_NETUSE8, 113) \
  X(MID_NETUSE9, 114) \
  X(MID_NETUSE10, 115) \
  X(MID_FLOWCON, 116) \
  X(MID_MERRIT1, 117) \
  X(MID_MERRIT2, 118) \
  X(MID_MERRIT3, 119) \
  X(MID_MERRIT4, 120) \
  X(MID_TCPIP1, 121) \
  X(MID_TCPIP2, 122) \
  X(MID_TCPIP3, 123) \
  X(MID_TCPIP4, 124) \
  X(MID_TCPIP5, 125) \
  X(MID_TCPIP6, 126) \
  X(MID_TCPIP7, 127) \
  X(MID_TCPIP8, 128) \
  X(MID_TCPIP9, 129) \
  X(MID_TCPIPA, 130) \
  X(MID_TCPIPB, 131) \
  X(MID_TCPIPC, 132) \
  X(MID_TCPIPD, 133) \
  X(MID_TCPIPE, 134) \
  X(MID_TCPIPF, 135) \
  X(MID_TCPIPG, 136) \
  X(MID_TCPIPH, 137) \
  X(MID_TCPIPI, 138) \
  X(MID_TCPIPJ, 139) \
  X(MID_TCPIPK, 140) \
  X(MID_TCPIPL, 141) \
  X(MID_TCPIPM, 142) \
  X(MID_LCLIENT_SEND, 143) \
  X(MID_LCLIENT_READ1, 144) \
  X(MID_LCLIENT_READ2, 145) \
  X(MID_LCLIENT_READ3, 146) \
  X(MID_LCLIENT_READ4, 147) \
  X(MID_LCLIENT_READ5, 148) \
  X(MID_LCLIENT_READ6, 149) \
  X(MID_LCLIENT_READ7, 150) \
  X(MID_LCLIENT_READ8, 151) \
  X(MID_LCLIENT_READ9, 152) \
  X(MID_LCLIENT_READ10, 153) \
  X(MID_LCLIENT_READ11, 154) \
  X(MID_LCLIENT_READ12, 155) \
  X(MID_LISTVIEW, 156)

enum MemoryId : u8 {
#define TEEMARK_MEMORY_ID_ENUM(name, value) name = value,
  TEEMARK_MEMORY_IDS(TEEMARK_MEMORY_ID_ENUM)
#undef TEEMARK_MEMORY_ID_ENUM
};

// The highest id with a name; ids from here up count as unowned for MemTagMemory.
inline constexpr u8 kMemoryIdLast = MID_LISTVIEW;

// The name the memory report prints for an id ("MID_PLYR"), or null for an id without one.
constexpr const char* MemoryIdName(u32 id) {
  switch (id) {
#define TEEMARK_MEMORY_ID_NAME(name, value) \
  case value:                               \
    return #name;
    TEEMARK_MEMORY_IDS(TEEMARK_MEMORY_ID_NAME)
#undef TEEMARK_MEMORY_ID_NAME
    default:
      return nullptr;
  }
}
