#pragma once

#include <string_view>

// Word lists for made-up callers and their calls. Names and towns are
// invented; a few carry CP437 letters above 0x7F, as real boards' logs did.
// A CP437 escape is closed off with "" before a letter that would otherwise
// read as one more hex digit.
namespace gen::words {

inline constexpr std::string_view kFirstNames[] = {
    "JANE", "JOHN", "MARY", "ROBERT", "LINDA", "MIKE", "SUSAN", "DAVID", "KAREN",
    "STEVE", "DONNA", "PAUL", "CAROL", "MARK", "NANCY", "GARY", "BRENDA", "KEVIN",
    "TERESA", "DOUG", "ALAN", "RUTH", "WAYNE", "GLORIA", "VERNON", "IRMA", "CHUCK",
    "DALE", "PEGGY", "HOWARD", "LOIS", "TRAVIS", "ED", "BUD", "RITA", "OSCAR",
    "J\x99RG", "REN\x90", "FRAN\x80OIS", "JOS\x90", "BJ\x99RN", "SOREN",
};

inline constexpr std::string_view kLastNames[] = {
    "ROE", "DOE", "HOLLOWAY", "PARKS", "MERCER", "TALBOT", "QUINCY", "FENWICK",
    "BARLOW", "WHITLOCK", "DUNMORE", "PRATT", "OAKES", "VANCE", "KESSLER", "MOBERLY",
    "HARGROVE", "LINDQUIST", "OSWALT", "BRISCOE", "TREMBLAY", "YOUNGER", "CASWELL",
    "PELTIER", "GRUBB", "ASHBY", "RIDDLE", "STROUD", "MCALLISTER", "NORWOOD",
    "M\x9aLLER", "NU\xA5" "EZ", "GR\x8e" "BNER", "L\x99WE", "D\x9aRR",
};

inline constexpr std::string_view kTowns[] = {
    "SPRINGFIELD, IL", "MILLBROOK, NY", "CEDAR HOLLOW, OR", "PINE BLUFF, AR",
    "NEW HARMONY, IN", "FALLS CHURCH, VA", "RED OAK, IA", "STONEY POINT, TX",
    "EAST WHITBY, CT", "PORT HADLEY, WA", "SILVER LAKE, MN", "BRANTVILLE, OH",
    "DUNBAR HEIGHTS, PA", "LOWELL GAP, KY", "MESA VERDE, AZ", "CLEARWATER, FL",
    "HARTWELL, GA", "NORTH PLAINS, NE", "LAKE FORREST, WI", "SANDY HOOK, NJ",
    "CASTLE ROCK, CO", "GREENVALE, MI", "OLD FORGE, NY", "BAYSHORE, CA",
    "MONTR\x90" "AL, QC", "Z\x9aRICH, CH", "K\x99LN, DE", "ESPA\xA5OLA, NM",
    "M\x9aNSTER, DE",
};

inline constexpr std::string_view kPasswordGuesses[] = {
    "SECRET", "PASSWORD", "LETMEIN", "QWERTY", "MODEM", "BBS", "SYSOP", "12345",
    "TRUSTNO1", "DRAGON", "WIZARD", "ZMODEM",
};

inline constexpr std::string_view kConferences[] = {
    "Main Board", "Support", "Ham Radio", "Programming", "Games", "Trading Post",
    "Sysops Only", "Genealogy", "Music", "Weather",
};

// The voting booth is listed twice: callers used it more than the games.
inline constexpr std::string_view kDoors[] = {
    "MAIL", "TRIVIA", "CHESS", "GAMBLER", "EMPIRE", "VOVI", "VOVI", "NEWS", "BANK", "OLDWEST",
};

inline constexpr std::string_view kFiles[] = {
    "TETRIX2.ZIP", "STARFL3.ZIP", "DOSUTL14.ZIP", "NETMAP.ARC", "CHESS90.ZIP",
    "GIFVU22.ZIP", "BBSLST09.ZIP", "FONTS3.LZH", "TAXES91.ZIP", "MODEMFAQ.TXT",
    "QEDIT21.ZIP", "SPACEWR.ZIP", "PRNTSHP.ZIP", "DISKCAT4.ZIP", "VIRSCN73.ZIP",
    "ASTRO12.ZIP", "RECIPE.TXT", "BIBLE.ARC", "GOLFPRO.ZIP", "MAZE3D.ZIP",
    "ZIPUTL11.ZIP", "SHOWFR11.ZIP", "EDLIN2.ZIP", "MUSIC.LZH", "CADDY10.ZIP",
};

// Modem speeds as the logon line shows them ("E": error-corrected), with the
// CONNECT string the modem reported.
struct Speed {
  std::string_view logon;
  std::string_view connect;
  unsigned cps;  // a typical transfer rate at that speed
};

inline constexpr Speed kSpeeds[] = {
    {"1200", "1200", 110},
    {"2400", "2400", 230},
    {"2400E", "2400/ARQ/MNP5", 260},
    {"9600E", "9600/ARQ/V32/LAPM", 1050},
    {"14400E", "14400/ARQ/V32/LAPM/V42BIS", 1650},
    {"14400E", "14400/ARQ/V32/LAPM/V42BIS", 1700},
    {"16800E", "16800/ARQ/HST/V42BIS", 1850},
};

inline constexpr std::string_view kProtocols[] = {"Z", "Z", "Z", "G", "Y", "X"};

inline constexpr std::string_view kDeniedReasons[] = {
    "Locked Out", "Security Too Low", "Expired Subscription", "Node Busy",
};

inline constexpr std::string_view kSorryTexts[] = {
    "Sorry, Download Ratio Too Low",
    "Sorry, Conference Closed",
    "Sorry, No Room for Upload",
};

inline constexpr std::string_view kScheduledEvents[] = {
    "NIGHTLY", "PACKMSG", "BACKUP", "NETMAIL",
};

}  // namespace gen::words
