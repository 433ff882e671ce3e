/*
 * Configures a Scintilla control for script text by sending it numbered messages, then offers
 * UTF-8 insertion, appending and reading on top. The constructor sets the code page and runs SetUp
 * once, where the order of messages matters: lexer before keywords, and the default style before
 * the copy to all styles. Later calls keep no state of their own, since text, caret and styles
 * live in the control. Positions and lengths are byte counts, which is why std::string sizes can
 * be used for them directly.
 */
#include "script/script_editor.h"

namespace velmora::tool {

namespace {

// Scintilla messages by number.
enum SciMessage : int {
    SCI_INSERTTEXT = 2003,
    SCI_GOTOPOS = 2025,
    SCI_MARKERDEFINE = 2040,
    SCI_MARKERSETFORE = 2041,
    SCI_MARKERSETBACK = 2042,
    SCI_STYLECLEARALL = 2050,
    SCI_STYLESETFORE = 2051,
    SCI_STYLESETBACK = 2052,
    SCI_STYLESETBOLD = 2053,
    SCI_STYLESETSIZE = 2055,
    SCI_STYLESETFONT = 2056,
    SCI_SETCARETLINEVISIBLE = 2096,
    SCI_SETCARETLINEBACK = 2098,
    SCI_AUTOCSETSEPARATOR = 2106,
    SCI_GETTEXTLENGTH = 2183,
    SCI_SETMARGINTYPEN = 2240,
    SCI_SETMARGINWIDTHN = 2242,
    SCI_SETMARGINMASKN = 2244,
    SCI_SETMARGINSENSITIVEN = 2246,
    SCI_SETMOUSEDWELLTIME = 2264,
    SCI_APPENDTEXT = 2282,
    SCI_STYLEGETFORE = 2481,
    SCI_STYLEGETBACK = 2482,
    SCI_SETMULTIPLESELECTION = 2563,
    SCI_SETLEXER = 4001,
    SCI_SETPROPERTY = 4004,
    SCI_SETKEYWORDS = 4005,
    SCI_SETLEXERLANGUAGE = 4006,
};

constexpr int kLexerCpp = 3;
constexpr long kWhite = 0xFFFFFF;
constexpr long kBlack = 0x000000;
constexpr long kGreen = 0x008000;
// Bits 25 to 31, one for each marker number in FoldMarker; a marker added there needs its bit here
// too.
constexpr long kFolderMarkers = static_cast<long>(0xFE000000);
constexpr int kMarginSymbol = 0;
constexpr int kMarkMinus = 7;
constexpr int kMarkPlus = 8;
constexpr int kMarkEmpty = 5;

enum FoldMarker : int {
    kFolderEnd = 25,
    kFolderOpenMid = 26,
    kFolderMidTail = 27,
    kFolderTail = 28,
    kFolderSub = 29,
    kFolder = 30,
    kFolderOpen = 31,
};

// SendMsg takes integers only, so string arguments travel as pointer values. The string must stay
// alive until the call returns.
wxIntPtr Text(const char* text) { return reinterpret_cast<wxIntPtr>(text); }

}  // namespace

const char* const kScriptKeywords =
    "abstract boolean break byte case catch char class const continue debugger default delete do double else enum "
    "export extends final finally float for function goto if implements import in instanceof int interface long "
    "native new package private protected public return short static super switch synchronized this throw throws "
    "transient try typeof var void volatile while with";

CScriptEditor::CScriptEditor(wxWindow* parent, wxWindowID id, const std::string& functionNames)
    : wxStyledTextCtrl(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL) {
    // Makes the control's bytes UTF-8, which the byte arithmetic in InsertAtCaret and AppendUtf8
    // relies on.
    SetCodePage(wxSTC_CP_UTF8);
    SetUp(functionNames);
}

// Sets the background along with the foreground, so each style passed here is drawn on white.
void CScriptEditor::SetStyle(int style, long fore) {
    SendMsg(SCI_STYLESETFORE, style, fore);
    SendMsg(SCI_STYLESETBACK, style, kWhite);
}

void CScriptEditor::SetUp(const std::string& functionNames) {
    // The lexer is chosen first because keyword lists belong to the current lexer and would be
    // lost if it were changed afterwards.
    SendMsg(SCI_SETLEXER, kLexerCpp);
    SendMsg(SCI_SETLEXERLANGUAGE, 0, Text("cpp"));
    SendMsg(SCI_SETKEYWORDS, 0, Text(kScriptKeywords));
    // List 1 is the second keyword list; its words are drawn in kStyleFunction, while those of
    // list 0 get kStyleKeyword.
    SendMsg(SCI_SETKEYWORDS, 1, Text(functionNames.c_str()));
    SetStyle(kStyleGlobalDefault, kBlack);
    SendMsg(SCI_STYLESETSIZE, kStyleGlobalDefault, 11);
    SendMsg(SCI_STYLESETFONT, kStyleGlobalDefault, Text("Verdana"));
    // Copies the global default style, with its font and size, to all other styles. It must come
    // after the three settings above and before the table below, whose colours it would otherwise
    // overwrite.
    SendMsg(SCI_STYLECLEARALL);
    // The low byte is red, so 0x800000 is dark blue and 0x000080 dark red.
    const struct {
        int style;
        long fore;
    } styles[] = {
        {kStyleGlobalDefault, kBlack},    {kStyleDefault, kBlack},         {kStyleComment, kGreen},
        {kStyleLineComment, kGreen},      {kStyleDocComment, kGreen},      {kStyleDocLineComment, kGreen},
        {kStyleDocKeyword, kGreen},       {kStyleDocKeywordError, kGreen}, {kStyleNumber, 0x808000},
        {kStyleKeyword, 0x800000},        {kStyleFunction, 0x880000},      {kStyleString, 0x800080},
        {kStyleIdentifier, kBlack},       {kStylePreprocessor, 0x000080},  {kStyleOperator, 0x008080},
    };
    for (const auto& s : styles) SetStyle(s.style, s.fore);
    // Bold is set after the copy as well, so it applies to keywords alone.
    SendMsg(SCI_STYLESETBOLD, kStyleKeyword, 1);
    SendMsg(SCI_SETCARETLINEVISIBLE, 1);
    SendMsg(SCI_SETCARETLINEBACK, 0xB0FFFF);
    SendMsg(SCI_SETMARGINWIDTHN, 0, 32);
    SendMsg(SCI_SETMARGINSENSITIVEN, 2, 1);
    SendMsg(SCI_SETMARGINTYPEN, 2, kMarginSymbol);
    SendMsg(SCI_SETMARGINMASKN, 2, kFolderMarkers);
    // The lexer computes fold levels only when this property is "1".
    SendMsg(SCI_SETPROPERTY, Text("fold"), Text("1"));
    const struct {
        int marker;
        int symbol;
        long fore;
        long back;
    } markers[] = {
        {kFolderOpen, kMarkMinus, kWhite, 0xFF0000}, {kFolder, kMarkPlus, kWhite, kBlack},
        {kFolderSub, kMarkEmpty, kWhite, kBlack},    {kFolderTail, kMarkEmpty, kWhite, kBlack},
        {kFolderEnd, kMarkEmpty, kWhite, kBlack},    {kFolderOpenMid, kMarkEmpty, kWhite, kBlack},
        {kFolderMidTail, kMarkEmpty, kWhite, kBlack},
    };
    // Each marker needs its symbol and both colours; the open folder alone gets a blue background
    // (0xFF0000).
    for (const auto& m : markers) {
        SendMsg(SCI_MARKERDEFINE, m.marker, m.symbol);
        SendMsg(SCI_MARKERSETFORE, m.marker, m.fore);
        SendMsg(SCI_MARKERSETBACK, m.marker, m.back);
    }
    // Autocompletion lists given to this control must separate their entries with a line feed
    // (10).
    SendMsg(SCI_AUTOCSETSEPARATOR, 10);
    // The mouse must rest for 1000 milliseconds before a dwell event is sent.
    SendMsg(SCI_SETMOUSEDWELLTIME, 1000);
    SendMsg(SCI_SETMULTIPLESELECTION, 1);
}

void CScriptEditor::InsertAtCaret(const std::string& text) {
    SetFocus();
    const int caret = GetCurrentPos();
    // Inserting leaves the caret in front of the new text and replaces no selection, so the caret
    // is moved in a second step.
    SendMsg(SCI_INSERTTEXT, caret, Text(text.c_str()));
    // The size is in bytes, like the position: a two-byte character inserted at 10 puts the caret
    // at 12.
    SendMsg(SCI_GOTOPOS, caret + static_cast<int>(text.size()));
}

void CScriptEditor::AppendUtf8(const std::string& text, bool goToEnd) {
    // Appending moves neither caret nor view, so without goToEnd the user's place in the text is
    // kept.
    SendMsg(SCI_APPENDTEXT, static_cast<wxUIntPtr>(text.size()), Text(text.c_str()));
    if (goToEnd) SendMsg(SCI_GOTOPOS, SendMsg(SCI_GETTEXTLENGTH));
}

std::string CScriptEditor::TextUtf8() const { return GetText().utf8_string(); }

long CScriptEditor::StyleForeRef(int style) { return static_cast<long>(SendMsg(SCI_STYLEGETFORE, style)); }
long CScriptEditor::StyleBackRef(int style) { return static_cast<long>(SendMsg(SCI_STYLEGETBACK, style)); }

}  // namespace velmora::tool
