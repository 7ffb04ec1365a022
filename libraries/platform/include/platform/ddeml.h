#pragma once

// Dynamic Data Exchange management: conversations between the programs of one
// user on this desktop. Every registered service name listens on a local socket
// in the user's private runtime folder; only processes of the same user may
// connect, and both ends check the peer's user. Callbacks run on the thread that
// made the instance, from its event loop (nested loops included).
//
// Handles (HSZ, HCONV, HDDEDATA, HCONVLIST) are 32-bit numbers issued by the
// stand-in; string handles are shared per text and compare without case.
//
// The serving side ends a conversation that stays idle (no transaction asked,
// none in hand) past a bound, and when all its places are taken a new caller
// takes the place of the one idle longest. What one conversation may hold
// queued (transactions that wait behind one in hand) is bounded in bytes
// (DdeMaxQueuedBytes); a peer that sends past it is told nothing more: the
// instance gets XTYP_ERROR with DMLERR_LOW_MEMORY for the conversation, then
// the conversation ends.
#include <platform/ole.h>
#include <platform/windef.h>

using HSZ = DWORD;
using HCONV = DWORD;
using HCONVLIST = DWORD;
using HDDEDATA = DWORD;

using PFNCALLBACK = HDDEDATA (*)(UINT uType, UINT uFmt, HCONV hconv, HSZ hsz1, HSZ hsz2,
                                 HDDEDATA hdata, ULONG_PTR dwData1, ULONG_PTR dwData2);

struct SECURITY_QUALITY_OF_SERVICE
{
    DWORD Length;
    DWORD ImpersonationLevel;
    BYTE ContextTrackingMode;
    BYTE EffectiveOnly;
};

struct CONVCONTEXT
{
    UINT cb;
    UINT wFlags;
    UINT wCountryID;
    int iCodePage;
    DWORD dwLangID;
    DWORD dwSecurity;
    SECURITY_QUALITY_OF_SERVICE qos;
};

struct CONVINFO
{
    DWORD cb;
    DWORD_PTR hUser;
    HCONV hConvPartner;
    HSZ hszSvcPartner;
    HSZ hszServiceReq;
    HSZ hszTopic;
    HSZ hszItem;
    UINT wFmt;
    UINT wType;
    UINT wStatus;
    UINT wConvst;
    UINT wLastError;
    HCONVLIST hConvList;
    CONVCONTEXT ConvCtxt;
    HWND hwnd;
    HWND hwndPartner;
};

constexpr int CP_WINANSI = 1004;
constexpr int CP_WINUNICODE = 1200;

constexpr UINT XCLASS_BOOL = 0x1000;
constexpr UINT XCLASS_DATA = 0x2000;
constexpr UINT XCLASS_FLAGS = 0x4000;
constexpr UINT XCLASS_NOTIFICATION = 0x8000;
constexpr UINT XTYPF_NOBLOCK = 0x0002;
constexpr UINT XTYPF_NODATA = 0x0004;
constexpr UINT XTYPF_ACKREQ = 0x0008;

constexpr UINT XTYP_ERROR = 0x0000 | XCLASS_NOTIFICATION | XTYPF_NOBLOCK;
constexpr UINT XTYP_ADVDATA = 0x0010 | XCLASS_FLAGS;
constexpr UINT XTYP_ADVREQ = 0x0020 | XCLASS_DATA | XTYPF_NOBLOCK;
constexpr UINT XTYP_ADVSTART = 0x0030 | XCLASS_BOOL;
constexpr UINT XTYP_ADVSTOP = 0x0040 | XCLASS_NOTIFICATION;
constexpr UINT XTYP_EXECUTE = 0x0050 | XCLASS_FLAGS;
constexpr UINT XTYP_CONNECT = 0x0060 | XCLASS_BOOL | XTYPF_NOBLOCK;
constexpr UINT XTYP_CONNECT_CONFIRM = 0x0070 | XCLASS_NOTIFICATION | XTYPF_NOBLOCK;
constexpr UINT XTYP_XACT_COMPLETE = 0x0080 | XCLASS_NOTIFICATION;
constexpr UINT XTYP_POKE = 0x0090 | XCLASS_FLAGS;
constexpr UINT XTYP_REGISTER = 0x00A0 | XCLASS_NOTIFICATION | XTYPF_NOBLOCK;
constexpr UINT XTYP_REQUEST = 0x00B0 | XCLASS_DATA;
constexpr UINT XTYP_DISCONNECT = 0x00C0 | XCLASS_NOTIFICATION | XTYPF_NOBLOCK;
constexpr UINT XTYP_UNREGISTER = 0x00D0 | XCLASS_NOTIFICATION | XTYPF_NOBLOCK;
constexpr UINT XTYP_WILDCONNECT = 0x00E0 | XCLASS_DATA | XTYPF_NOBLOCK;

constexpr DWORD TIMEOUT_ASYNC = 0xFFFFFFFF;
constexpr DWORD QID_SYNC = 0xFFFFFFFF;

constexpr HDDEDATA CBR_BLOCK = 0xFFFFFFFF;
constexpr DWORD DDE_FACK = 0x8000;
constexpr DWORD DDE_FBUSY = 0x4000;
constexpr DWORD DDE_FNOTPROCESSED = 0x0000;

constexpr UINT DNS_REGISTER = 0x0001;
constexpr UINT DNS_UNREGISTER = 0x0002;

// Our own conversation context flags (CONVCONTEXT::wFlags, for which DDE
// defines none); each side's travel to the other when a conversation is made.
// The serving side hears the opener's in XTYP_CONNECT (dwData1 points to the
// opener's CONVCONTEXT); DdeQueryConvInfo gives the partner's in ConvCtxt.
//
// The opener acts for a remote party (the ERP server), not for this desktop's
// user; a service may refuse such conversations, and DdeConnect and
// DdeConnectList make none with a service that says CCF_WINVYXSERVICE.
constexpr UINT CCF_ONSERVERSBEHALF = 0x0001;
// The serving side is a winvyx client's own service.
constexpr UINT CCF_WINVYXSERVICE = 0x0002;
// DdeNameService with DNS_REGISTER: the name is a winvyx client's own service,
// and its conversations say so (CCF_WINVYXSERVICE).
constexpr UINT DNS_WINVYXSERVICE = 0x0100;

constexpr UINT EC_ENABLEALL = 0;
constexpr UINT EC_ENABLEONE = 0x0080;
constexpr UINT EC_DISABLE = 0x0008;

constexpr UINT DMLERR_NO_ERROR = 0;
constexpr UINT DMLERR_ADVACKTIMEOUT = 0x4000;
constexpr UINT DMLERR_BUSY = 0x4001;
constexpr UINT DMLERR_DATAACKTIMEOUT = 0x4002;
constexpr UINT DMLERR_DLL_NOT_INITIALIZED = 0x4003;
constexpr UINT DMLERR_DLL_USAGE = 0x4004;
constexpr UINT DMLERR_EXECACKTIMEOUT = 0x4005;
constexpr UINT DMLERR_INVALIDPARAMETER = 0x4006;
constexpr UINT DMLERR_LOW_MEMORY = 0x4007;
constexpr UINT DMLERR_MEMORY_ERROR = 0x4008;
constexpr UINT DMLERR_NOTPROCESSED = 0x4009;
constexpr UINT DMLERR_NO_CONV_ESTABLISHED = 0x400A;
constexpr UINT DMLERR_POKEACKTIMEOUT = 0x400B;
constexpr UINT DMLERR_POSTMSG_FAILED = 0x400C;
constexpr UINT DMLERR_REENTRANCY = 0x400D;
constexpr UINT DMLERR_SERVER_DIED = 0x400E;
constexpr UINT DMLERR_SYS_ERROR = 0x400F;
constexpr UINT DMLERR_UNADVACKTIMEOUT = 0x4010;
constexpr UINT DMLERR_UNFOUND_QUEUE_ID = 0x4011;

UINT DdeInitializeW(DWORD* pidInst, PFNCALLBACK pfnCallback, DWORD afCmd, DWORD ulRes);
BOOL DdeUninitialize(DWORD idInst);
UINT DdeGetLastError(DWORD idInst);

HSZ DdeCreateStringHandleW(DWORD idInst, LPCWSTR psz, int iCodePage);
HSZ DdeCreateStringHandleA(DWORD idInst, LPCSTR psz, int iCodePage);
BOOL DdeFreeStringHandle(DWORD idInst, HSZ hsz);
BOOL DdeKeepStringHandle(DWORD idInst, HSZ hsz);
DWORD DdeQueryStringW(DWORD idInst, HSZ hsz, LPWSTR psz, DWORD cchMax, int iCodePage);
DWORD DdeQueryStringA(DWORD idInst, HSZ hsz, LPSTR psz, DWORD cchMax, int iCodePage);
int DdeCmpStringHandles(HSZ hsz1, HSZ hsz2);

HDDEDATA DdeNameService(DWORD idInst, HSZ hsz1, HSZ hsz2, UINT afCmd);

HDDEDATA DdeCreateDataHandle(DWORD idInst, const BYTE* pSrc, DWORD cb, DWORD cbOff, HSZ hszItem,
                             UINT wFmt, UINT afCmd);
BYTE* DdeAccessData(HDDEDATA hData, DWORD* pcbDataSize);
BOOL DdeUnaccessData(HDDEDATA hData);
DWORD DdeGetData(HDDEDATA hData, BYTE* pDst, DWORD cbMax, DWORD cbOff);
BOOL DdeFreeDataHandle(HDDEDATA hData);

HCONV DdeConnect(DWORD idInst, HSZ hszService, HSZ hszTopic, const CONVCONTEXT* pCC);
BOOL DdeDisconnect(HCONV hConv);
HCONVLIST DdeConnectList(DWORD idInst, HSZ hszService, HSZ hszTopic, HCONVLIST hConvList,
                         const CONVCONTEXT* pCC);
HCONV DdeQueryNextServer(HCONVLIST hConvList, HCONV hConvPrev);
BOOL DdeDisconnectList(HCONVLIST hConvList);
UINT DdeQueryConvInfo(HCONV hConv, DWORD idTransaction, CONVINFO* pConvInfo);
BOOL DdeSetUserHandle(HCONV hConv, DWORD id, DWORD_PTR hUser);

HDDEDATA DdeClientTransaction(const BYTE* pData, DWORD cbData, HCONV hConv, HSZ hszItem, UINT wFmt,
                              UINT wType, DWORD dwTimeout, DWORD* pdwResult);
BOOL DdeAbandonTransaction(DWORD idInst, HCONV hConv, DWORD idTransaction);
BOOL DdeEnableCallback(DWORD idInst, HCONV hConv, UINT wCmd);

// For tests: how long a served conversation may stay idle before the serving
// side ends it (0 restores the default of 30 s).
void DdeSetServedIdleTimeout(int ms);

// What one served conversation may hold queued: four frames of the largest
// size the wire takes (ddewire::maxPayload, 4 MiB), each charged its data,
// texts and bookkeeping. A command line or an answer is far smaller.
constexpr qint64 DdeMaxQueuedBytes = qint64(16) << 20;
// For tests: the most bytes any served conversation held queued since the
// last call, which starts the count anew.
qint64 DdeTakeQueuedBytesPeak();
