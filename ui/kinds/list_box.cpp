// SPDX-FileCopyrightText: 2026 The Tarvelon developers <maintainers@tarvelon.org>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/kinds/list_box.h"

#include <stdexcept>
#include <string>

#include "ui/handler_guard.h"

namespace ui {

QStringList TListBox::Items() const {
  QStringList items;
  items.reserve(count());
  for (int i = 0; i < count(); ++i)
    items.append(item(i)->text());
  return items;
}

void TListBox::SetItems(const QStringList& items) {
  // An equal list neither rebuilds nor raises OnChange.
  if (items == Items())
    return;
  // The bracket turns clear and addItems into one repaint and one OnChange; inside a caller's open
  // bracket that OnChange waits for the caller's outermost EndUpdate.
  BeginUpdate();
  clear();
  addItems(items);
  ItemsChanged();
  EndUpdate();
}

int TListBox::AddItem(const QString& text) {
  addItem(text);
  ItemsChanged();
  // Items go at the end, so a box of 3 items returns 3.
  return count() - 1;
}

void TListBox::ClearItems() {
  // Clearing an empty box raises nothing.
  if (count() == 0)
    return;
  clear();
  ItemsChanged();
}

void TListBox::BeginUpdate() {
  // Only the outermost BeginUpdate saves the repaint state and resets the flag; nested calls only
  // deepen the count.
  if (update_depth_++ > 0)
    return;
  changed_in_bracket_ = false;
  updates_were_enabled_ = updatesEnabled();
  setUpdatesEnabled(false);
}

void TListBox::EndUpdate() {
  // The zero check keeps an unmatched EndUpdate from taking the depth below zero; depth 2 goes to
  // 1 and returns, 1 goes to 0 and finishes.
  if (update_depth_ == 0 || --update_depth_ > 0)
    return;
  // Re-enabling schedules the one repaint of the whole rebuild.
  setUpdatesEnabled(updates_were_enabled_);
  if (changed_in_bracket_) {
    changed_in_bracket_ = false;
    Raise(OnChange);
  }
}

void TListBox::ItemsChanged() {
  if (update_depth_ > 0) {
    changed_in_bracket_ = true;
    return;
  }
  Raise(OnChange);
}

TCheckListBox::TCheckListBox(QWidget* parent) : QListWidget(parent) {
  // itemChanged also fires for the program's own edits; quiet_ mutes those so each setter raises
  // OnChange exactly once itself.
  connect(this, &QListWidget::itemChanged, this, [this] {
    if (!quiet_)
      Changed();
  });
}

QStringList TCheckListBox::Items() const {
  QStringList items;
  items.reserve(count());
  for (int i = 0; i < count(); ++i)
    items.append(item(i)->text());
  return items;
}

int TCheckListBox::AddItem(const QString& text) {
  // Muted while the item is built and added, so the single OnChange comes after, with count()
  // already including it.
  quiet_ = true;
  auto* added = new QListWidgetItem(text);
  added->setFlags(added->flags() | Qt::ItemIsUserCheckable);
  added->setCheckState(Qt::Unchecked);
  addItem(added);
  quiet_ = false;
  Changed();
  return count() - 1;
}

void TCheckListBox::ClearItems() {
  if (count() == 0)
    return;
  quiet_ = true;
  clear();
  quiet_ = false;
  Changed();
}

QListWidgetItem* TCheckListBox::ItemAt(int index) const {
  // Checks the range before calling item(), turning any bad index, negative or past the end, into
  // an exception.
  if (index < 0 || index >= count())
    throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
  return item(index);
}

bool TCheckListBox::Checked(int index) const {
  return ItemAt(index)->checkState() == Qt::Checked;
}

void TCheckListBox::SetChecked(int index, bool checked) {
  QListWidgetItem* target = ItemAt(index);
  if ((target->checkState() == Qt::Checked) == checked)
    return;
  quiet_ = true;
  target->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
  quiet_ = false;
  Changed();
}

void TCheckListBox::Changed() {
  Raise(OnChange);
}

}  // namespace ui
