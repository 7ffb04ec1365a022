#pragma once

// Addresses of the scheme "vozuurl": a command for a running client and,
// optionally, the DDE server and client meant, the client program's path, a
// password and a debug switch. Addresses come from web pages and other
// programs: anything is read without a crash, and what does not read is
// refused with an error text, as is one whose values hold a control character.
#include "commands/s3browserurlhandler.h"

struct s3VozuUrlData
{
    s3String ddeServer;
    s3String client;
    s3String cmd;
    s3String path2exe;
    s3String password;
    bool debug = false;

    bool operator==(const s3VozuUrlData& o) const
    {
        return ddeServer == o.ddeServer && client == o.client && cmd == o.cmd && path2exe == o.path2exe &&
               password == o.password && debug == o.debug;
    }
};

class s3VozuUrlParser : public s3BrowserURLHandler
{
public:
    // Longer addresses are refused before they are read (characters).
    static constexpr int maxAddressLength = 16384;

    // True when the error text stays empty. An address longer than
    // maxAddressLength is refused with tooLongText, one with a control
    // character in any value with controlCharacterText. The data is filled
    // only when the address is taken.
    static bool parse(const s3String& url, s3VozuUrlData& data, s3String& errorText);
    // A link handed to the client as a command text: a vozuurl address read
    // by parse, or a link of guilaunch's schemes "vyx" and "vozucmd", whose
    // command is all of its text behind the scheme, percent-decoded. Bounded
    // and judged as parse bounds and judges.
    static bool parseLink(const s3String& link, s3VozuUrlData& data, s3String& errorText);
    // The values of a vozuurl address as they decode, unjudged; empty when it
    // does not read. guilaunch finds its client with them and hands the
    // address over to be judged there.
    static s3VozuUrlData keysOf(const s3String& url);
    // Whether the text is an address of the scheme (any case, blanks around).
    static bool startsWithScheme(const s3String& url);
    // The refusal of an address of `length` characters.
    static s3String tooLongText(int length);
    // The address's text behind its scheme, split in one pass.
    static s3VozuUrlData splitUrl(const s3String& text);
    static void assignKey(const s3String& pair, s3VozuUrlData& data);
    // Browser links: the command of an address meant for this client. The
    // program path, password and debug switch play no part here. An address
    // of the scheme that does not read is Refused with the reason.
    int getAction(const s3String& url, const s3String& replacement, int& actionType, s3String& parameter,
                  s3String& errorText) override;
};
