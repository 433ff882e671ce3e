#pragma once
// The script text editor: Scintilla set up for JavaScript with the C-family
// lexer, two keyword lists (the language's and the catalogue's functions),
// the styles, the caret line, the line-number and fold margins and the fold
// markers. Colours are COLORREF values (0x00BBGGRR) as Scintilla takes them.
#include <wx/stc/stc.h>

#include <string>

namespace velmora::tool {

class CScriptEditor : public wxStyledTextCtrl {
public:
    // The styles of the C-family lexer that the editor sets.
    enum LexerStyle : int {
        kStyleDefault = 0,
        kStyleComment = 1,
        kStyleLineComment = 2,
        kStyleDocComment = 3,
        kStyleNumber = 4,
        kStyleKeyword = 5,
        kStyleString = 6,
        kStylePreprocessor = 9,
        kStyleOperator = 10,
        kStyleIdentifier = 11,
        kStyleDocLineComment = 15,
        kStyleFunction = 16,  // second keyword list
        kStyleDocKeyword = 17,
        kStyleDocKeywordError = 18,
        kStyleGlobalDefault = 32,
    };

    // functionNames: the catalogue's function names separated by blanks.
    CScriptEditor(wxWindow* parent, wxWindowID id, const std::string& functionNames);

    // Inserts UTF-8 text at the caret, which then stands after it.
    void InsertAtCaret(const std::string& text);
    // Appends UTF-8 text; with goToEnd the caret goes to the end of the text.
    void AppendUtf8(const std::string& text, bool goToEnd);
    // The whole text as UTF-8.
    std::string TextUtf8() const;
    // A style's foreground or background as a COLORREF value.
    long StyleForeRef(int style);
    long StyleBackRef(int style);

private:
    void SetUp(const std::string& functionNames);
    void SetStyle(int style, long fore);
};

// The language's reserved words, the first keyword list.
extern const char* const kScriptKeywords;

}  // namespace velmora::tool
