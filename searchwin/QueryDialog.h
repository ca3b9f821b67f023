// The Query Helper (dialog 5): edits one criterion, one slot of the search dialog's query.
//
// Construction claims the slot numbered by the query's current Count and increments Count. OK
// writes the slot (and, from a nested Query Helper, confirms every outer one from the inside
// out, so the whole chain ends with OK); Cancel and every other close release the slot
// (Count - 1) and write nothing. And, Or and Not open a nested Query Helper on the next slot,
// at most two in a chain.
#pragma once

#include "platform/owl/check_box.h"
#include "platform/owl/combo_box.h"
#include "platform/owl/dialog.h"
#include "platform/owl/edit.h"
#include "platform/owl/radio_button.h"
#include "search/query.h"

class QueryDialog : public owl::TDialog {
 public:
  // `outer`: the Query Helper whose And, Or or Not opened this one, or null.
  QueryDialog(owl::TWindow* parent, int resourceId, search::QueryList& query, QueryDialog* outer);

  // The input check of OK, And, Or and Not: a field is selected and the pattern is not empty.
  // Otherwise shows why, puts the focus on the control concerned and returns false.
  bool ValidateInput();

 protected:
  bool Find(owl::TEvent& event) override;
  void SetupWindow() override;
  void CmOk() override;
  void CmCancel() override;

 private:
  void CmAnd() { OpenNested(search::Connector::And); }
  void CmOr() { OpenNested(search::Connector::Or); }
  void CmNot() { OpenNested(search::Connector::Not); }
  void OpenNested(search::Connector join);
  void ShowError(const char* text);

  search::QueryList& Query;
  search::QueryTerm& Term;
  search::Connector PendingJoin = search::Connector::End;
  QueryDialog* Outer;

  owl::TComboBox* fieldList_;
  owl::TRadioButton* contains_;
  owl::TRadioButton* doesNotContain_;
  owl::TEdit* pattern_;
  owl::TCheckBox* caseSensitive_;
  owl::TCheckBox* wholeWords_;
};
