/*
 * Turns the text of a form description into a live form. The scanner cuts the text into tokens,
 * and a recursive reader looks at one token at a time to tell properties from components. Names
 * are resolved through the class registry for classes and properties, and through the form's class
 * information for fields and handlers. Each assignment takes effect as soon as it is read, so a
 * fault, thrown as EDescriptionError, leaves the form partly filled.
 */
#include "Description.h"

#include <cctype>
#include <charconv>
#include <set>

#include "ClassRegistry.h"
#include "Form.h"

namespace {

// A default token is the end of the text, which is what the scanner returns when nothing is left.
struct TToken {
  enum TKind { Identifier, Integer, String, Symbol, End } Kind = End;
  std::string Text;  // the identifier, the decoded string, the digits or the symbol
  int Line = 0;
};

// Words a token for the "found" part of a fault; strings get double quotes to set them apart from
// names and symbols.
std::string Quote(const TToken& Token) {
  switch (Token.Kind) {
    case TToken::End:
      return "the end of the text";
    case TToken::String:
      return "the string \"" + Token.Text + "\"";
    default:
      return "'" + Token.Text + "'";
  }
}

// Between calls FToken holds the next token, scanned but not yet used, and FPos stands just behind
// it.
class TReader {
 public:
  TReader(TForm& Form, const TFormClassInfo& Class, std::string_view Text, std::string Resource)
      : FForm(Form), FClass(Class), FText(Text), FResource(std::move(Resource)) {
    // Loads the first token, so even the constructor can throw on a bad character.
    Advance();
  }

  void Read() {
    const int EndLine = ReadObject(true, Expect(TToken::Identifier, "the form's name"));
    if (FToken.Kind != TToken::End)
      Fail(FToken.Line, "unexpected " + Quote(FToken) + " after the end of the form");
    // Runs after the whole block is read, since components may come in any order; a field still
    // unset is reported at the closing brace.
    for (const std::string& Field : FClass.FieldNames())
      if (!FClass.IsFieldSet(FForm, Field))
        Fail(EndLine, "no component for the field '" + Field + "' of " + FClass.ClassName);
  }

 private:
  [[noreturn]] void Fail(int Line, const std::string& Fault) const {
    throw EDescriptionError(FResource + ":" + std::to_string(Line) + ": " + Fault);
  }

  // The object's class, then its block of properties and, for the form, children. Returns
  // the line of the closing brace.
  int ReadObject(bool IsForm, const TToken& Name) {
    ExpectSymbol(":");
    const TToken ClassName = Expect(TToken::Identifier, "a class name");
    const TToken Open = ExpectSymbol("{");

    // The form already exists and is only filled in; any other object is created below and
    // replaces both defaults.
    TComponent* Component = &FForm;
    const TComponentClass* Class = &FormPropertyClass();
    if (IsForm) {
      if (ClassName.Text != FClass.ClassName)
        Fail(ClassName.Line,
             "the form's class is " + ClassName.Text + ", expected " + FClass.ClassName);
      FForm.Name = Name.Text;
    } else {
      Class = FindClass(ClassName.Text);
      if (Class == nullptr || Class->Create == nullptr)
        Fail(ClassName.Line, "unknown class '" + ClassName.Text + "'");
      Component = CreateChild(*Class, Name);
    }
    // The form's own name is entered too, so no component can share it.
    FNames.insert(Name.Text);

    // Compares names as written: Width and ClientWidth count as two properties although they set
    // the same members.
    std::set<std::string> Assigned;
    while (!IsSymbol("}")) {
      if (FToken.Kind == TToken::End)
        Fail(FToken.Line, "the block of '" + Name.Text + "' opened on line " +
                              std::to_string(Open.Line) + " is not closed");
      const TToken Member = Expect(TToken::Identifier, "a property or a component");
      // The token after the name decides: a colon starts a component, anything else must be an
      // equals sign. Only the form may hold components, so the nesting stops at one level.
      if (IsSymbol(":")) {
        if (!IsForm)
          Fail(Member.Line,
               Class->Name + std::string(" '") + Name.Text + "' cannot hold components");
        ReadObject(false, Member);
        continue;
      }
      ExpectSymbol("=");
      if (!Assigned.insert(Member.Text).second)
        Fail(Member.Line, "the property '" + Member.Text + "' is set twice");
      ReadProperty(*Component, *Class, Member);
    }
    // Taken before Advance, which replaces the brace with the token after it.
    const int EndLine = FToken.Line;
    Advance();
    return EndLine;
  }

  TComponent* CreateChild(const TComponentClass& Class, const TToken& Name) {
    if (FNames.count(Name.Text) != 0)
      Fail(Name.Line, "the name '" + Name.Text + "' is used twice");
    // The form owns the child from its construction, so a fault thrown further down does not leak
    // it.
    TComponent* Child = Class.Create(&FForm);
    Child->Name = Name.Text;
    // Only controls join the form's list of things to show; another component would merely be
    // owned.
    if (auto* Control = dynamic_cast<TControl*>(Child))
      FForm.InsertControl(Control);
    switch (FClass.SetField(FForm, Name.Text, Child)) {
      case TFormClassInfo::TFieldResult::Set:
        break;
      case TFormClassInfo::TFieldResult::NoSuchField:
        // Fail does not return, so this case cannot run on into the next.
        Fail(Name.Line, FClass.ClassName + " has no field '" + Name.Text + "'");
      case TFormClassInfo::TFieldResult::WrongClass:
        Fail(Name.Line, "the field '" + Name.Text + "' of " + FClass.ClassName + " cannot hold a " +
                            Class.Name);
    }
    return Child;
  }

  void ReadProperty(TComponent& Component, const TComponentClass& Class, const TToken& Name) {
    const TPropertyInfo* Property = Class.FindProperty(Name.Text);
    if (Property == nullptr)
      Fail(Name.Line, std::string(Class.Name) + " has no property '" + Name.Text + "'");
    // A copy, because Advance overwrites FToken before the value is used.
    const TToken Value = FToken;
    const TToken::TKind Wanted = Property->Kind == TPropertyKind::Integer  ? TToken::Integer
                                 : Property->Kind == TPropertyKind::String ? TToken::String
                                                                           : TToken::Identifier;
    // Checked before any setter runs, since the setters read the value as the property's own type.
    // Caption = 5 stops here with "takes a string, not '5'".
    if (Value.Kind != Wanted)
      Fail(Value.Line, "the property '" + Name.Text + "' takes " +
                           PropertyKindName(Property->Kind) + ", not " + Quote(Value));
    Advance();
    switch (Property->Kind) {
      case TPropertyKind::Integer:
        Property->Set(Component, ParseInteger(Value));
        break;
      case TPropertyKind::String:
        Property->Set(Component, Value.Text);
        break;
      case TPropertyKind::Event: {
        // An event's value is a bare name, looked up among the handlers for this form; an empty
        // result means there is none.
        TNotifyEvent Handler = FClass.FindHandler(FForm, Value.Text);
        if (!Handler)
          Fail(Value.Line, FClass.ClassName + " has no handler '" + Value.Text + "'");
        Property->Set(Component, Handler);
        break;
      }
    }
  }

  // The scanner has already ensured an optional minus and digits, so only the range can fail:
  // -2147483648 is accepted, 2147483648 is not.
  std::int32_t ParseInteger(const TToken& Token) const {
    std::int32_t Result = 0;
    const char* First = Token.Text.data();
    const char* Last = First + Token.Text.size();
    const auto [End, Error] = std::from_chars(First, Last, Result);
    if (Error != std::errc() || End != Last)
      Fail(Token.Line, "the integer " + Token.Text + " is out of range");
    return Result;
  }

  bool IsSymbol(const char* Symbol) const {
    return FToken.Kind == TToken::Symbol && FToken.Text == Symbol;
  }

  // Returns a copy of the current token and moves on, so the caller keeps its text and line for
  // later faults.
  TToken Expect(TToken::TKind Kind, const char* What) {
    if (FToken.Kind != Kind)
      Fail(FToken.Line, std::string("expected ") + What + ", found " + Quote(FToken));
    TToken Token = FToken;
    Advance();
    return Token;
  }

  TToken ExpectSymbol(const char* Symbol) {
    if (!IsSymbol(Symbol))
      Fail(FToken.Line, std::string("expected '") + Symbol + "', found " + Quote(FToken));
    TToken Token = FToken;
    Advance();
    return Token;
  }

  void Advance() { FToken = Scan(); }

  TToken Scan() {
    SkipSpaceAndComments();
    TToken Token;
    // Set after the skipping, so it is the line the token itself starts on.
    Token.Line = FLine;
    if (FPos >= FText.size())
      return Token;
    const char C = FText[FPos];
    // The cast matters: a negative char passed to the character tests is undefined behaviour.
    if (std::isalpha(static_cast<unsigned char>(C)) || C == '_') {
      Token.Kind = TToken::Identifier;
      while (FPos < FText.size() &&
             (std::isalnum(static_cast<unsigned char>(FText[FPos])) || FText[FPos] == '_'))
        Token.Text += FText[FPos++];
    } else if (std::isdigit(static_cast<unsigned char>(C)) || C == '-') {
      // A number ends at the first non-digit, so 12ab becomes the integer 12 and then the
      // identifier ab.
      Token.Kind = TToken::Integer;
      Token.Text += FText[FPos++];
      while (FPos < FText.size() && std::isdigit(static_cast<unsigned char>(FText[FPos])))
        Token.Text += FText[FPos++];
      if (Token.Text == "-")
        Fail(Token.Line, "expected digits after '-'");
    } else if (C == '"') {
      Token.Kind = TToken::String;
      ++FPos;
      for (;;) {
        // A string cannot span lines, so the line count needs no care here.
        if (FPos >= FText.size() || FText[FPos] == '\n')
          Fail(Token.Line, "the string is not closed on its line");
        const char S = FText[FPos++];
        if (S == '"')
          break;
        if (S == '\\') {
          if (FPos >= FText.size() || (FText[FPos] != '"' && FText[FPos] != '\\'))
            Fail(Token.Line, "only \\\" and \\\\ may follow a backslash in a string");
          // Stores the escaped character without its backslash, so an escaped quote does not end
          // the string.
          Token.Text += FText[FPos++];
        } else {
          Token.Text += S;
        }
      }
    } else if (C == '{' || C == '}' || C == ':' || C == '=') {
      Token.Kind = TToken::Symbol;
      Token.Text = C;
      ++FPos;
    } else {
      if (std::isprint(static_cast<unsigned char>(C)))
        Fail(Token.Line, std::string("unexpected character '") + C + "'");
      // An unprintable byte is shown by its number, 0 to 255, to keep the message readable.
      Fail(Token.Line, "unexpected byte " + std::to_string(static_cast<unsigned char>(C)));
    }
    return Token;
  }

  void SkipSpaceAndComments() {
    while (FPos < FText.size()) {
      const char C = FText[FPos];
      if (C == '\n') {
        ++FLine;
        ++FPos;
      } else if (C == ' ' || C == '\t' || C == '\r') {
        ++FPos;
      } else if (C == '#') {
        // Stops in front of the newline, which the next round of the loop counts.
        while (FPos < FText.size() && FText[FPos] != '\n')
          ++FPos;
      } else {
        break;
      }
    }
  }

  TForm& FForm;
  const TFormClassInfo& FClass;
  std::string_view FText;
  std::string FResource;
  std::size_t FPos = 0;
  int FLine = 1;
  TToken FToken;
  // Names used so far, the form's included.
  std::set<std::string> FNames;
};

}  // namespace

void ReadFormDescription(TForm& Form, const TFormClassInfo& Class, std::string_view Text,
                         const std::string& ResourceName) {
  TReader(Form, Class, Text, ResourceName).Read();
}
