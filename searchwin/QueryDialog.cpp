/*
 * Edits one query term in a modal dialog. SetupWindow copies the term into the controls and CmOk
 * copies the controls back, so the term stays untouched until OK. And, Or and Not run a further
 * dialog on the same query from inside OpenNested, and an OK there calls CmOk outward through
 * Outer. The dialogs share the query's Count, which has to stay in step with the dialogs open.
 */
#include "searchwin/QueryDialog.h"

#include <initializer_list>

#include "platform/owl/seam.h"
#include "winbase/resource.h"

namespace {

// In the order of the field codes: list position = code - 1.
const char* const kFieldNames[] = {"Message Text",   "Subject",        "Author Name",
                                   "Author Address", "Recipient Name", "Recipient Address"};

}  // namespace

QueryDialog::QueryDialog(owl::TWindow* parent, int resourceId, search::QueryList& query, QueryDialog* outer)
    : owl::TDialog(parent, resourceId),
      Query(query),
      Term(query.Terms[query.Count]),
      Outer(outer),
      fieldList_(new owl::TComboBox(this, IDC_QUERY_FIELD)),
      contains_(new owl::TRadioButton(this, IDC_QUERY_CONTAINS)),
      doesNotContain_(new owl::TRadioButton(this, IDC_QUERY_NOT_CONTAINS)),
      pattern_(new owl::TEdit(this, IDC_QUERY_PATTERN)),
      caseSensitive_(new owl::TCheckBox(this, IDC_QUERY_CASE_SENSITIVE)),
      wholeWords_(new owl::TCheckBox(this, IDC_QUERY_WHOLE_WORDS)) {
  // Term was bound with the old Count: starting from 0, this dialog edits Terms[0] and leaves
  // Count at 1 for a nested one.
  ++Query.Count;
}

bool QueryDialog::Find(owl::TEvent& event) {
  static const owl::TResponseTable table{
      owl::Command(IDC_QUERY_AND, &QueryDialog::CmAnd),
      owl::Command(IDC_QUERY_OR, &QueryDialog::CmOr),
      owl::Command(IDC_QUERY_NOT, &QueryDialog::CmNot),
  };
  return table.Dispatch(*this, event) || owl::TDialog::Find(event);
}

void QueryDialog::SetupWindow() {
  owl::TDialog::SetupWindow();
  // The template's widths were made for another font: each box takes the width its text needs.
  for (owl::TCheckBox* box :
       std::initializer_list<owl::TCheckBox*>{contains_, doesNotContain_, caseSensitive_, wholeWords_})
    box->FitWidthToText();
  CentreOverParent();
  for (const char* name : kFieldNames) fieldList_->AddString(name);
  // No field code means a slot without a stored criterion, so defaults are shown. Otherwise the
  // earlier criterion comes back for editing.
  if (Term.Field == search::FieldCode::None) {
    contains_->Check();
    fieldList_->SetSelIndex(0);
    return;
  }
  fieldList_->SetSelIndex(static_cast<int>(Term.Field) - 1);
  (Term.Contains == 1 ? contains_ : doesNotContain_)->Check();
  pattern_->SetText(std::string(Term.Pattern, search::PatternLength(Term)));
  if (Term.CaseSensitive == 1) caseSensitive_->Check();
  if (Term.WholeWords == 1) wholeWords_->Check();
}

void QueryDialog::ShowError(const char* text) {
  owl::seam::MessageBox(GetHandle(), text, "Error", MB_OK | MB_ICONEXCLAMATION);
}

bool QueryDialog::ValidateInput() {
  if (fieldList_->GetSelIndex() < 0) {
    ShowError("You must select a field to search.");
    ::SetFocus(fieldList_->GetHandle());
    return false;
  }
  if (pattern_->GetTextLength() == 0) {
    ShowError("You must type in a string to search for.");
    ::SetFocus(pattern_->GetHandle());
    return false;
  }
  return true;
}

void QueryDialog::CmOk() {
  if (!ValidateInput()) return;
  Term.Field = static_cast<search::FieldCode>(fieldList_->GetSelIndex() + 1);
  Term.Contains = contains_->IsChecked() ? 1 : 0;
  // Text beyond kPatternMaxLength is dropped without a message.
  search::SetPattern(Term, pattern_->GetText().substr(0, search::kPatternMaxLength));
  Term.CaseSensitive = caseSensitive_->IsChecked() ? 1 : 0;
  Term.WholeWords = wholeWords_->IsChecked() ? 1 : 0;
  Term.Join = PendingJoin;
  // The outer dialog stores its own term and ends before this one does.
  if (Outer) Outer->CmOk();
  Destroy(IDOK);
}

void QueryDialog::CmCancel() {
  --Query.Count;
  Destroy(IDCANCEL);
}

void QueryDialog::OpenNested(search::Connector join) {
  if (!ValidateInput()) return;
  // Count already includes this dialog, so it is the index the nested one would take; at
  // kQuerySlots no slot is left.
  if (Query.Count >= search::kQuerySlots) {
    ShowError("You may only nest 2 Query Helpers in sequence.");
    return;
  }
  // Must be set before Execute, because an OK in the nested dialog runs this dialog's CmOk, which
  // stores the connector, before Execute returns.
  PendingJoin = join;
  QueryDialog nested(this, GetResourceId(), Query, this);
  // After a cancelled nested dialog, a later OK here must end the chain at this term.
  if (nested.Execute() != IDOK) PendingJoin = search::Connector::End;
}
