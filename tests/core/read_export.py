"""Reads an export of `quarrix export` back with Python's own parsers and prints one line per
message, sorted, for the export test to compare: the fields a reader sees, tab-separated, with
backslash, tab and line feed escaped.

usage: read_export.py mbox|eml|csv|jsonl PATH

mbox and eml lines: file, position, folder, from, to, subject, date, in-reply-to, references,
content type, body. Messages are named "FILE#POSITION" from their X-Quarrix-Source header; the
In-Reply-To and References headers are printed as the names of the messages they point to.
csv and jsonl lines: file, position, folder, folder_reference, record_type, author_name,
author_address, recipient_name, recipient_address, subject, date_iso, date_kind, message_id
known (yes or no), text.
"""
import csv
import email
import email.header
import email.policy
import json
import mailbox
import os
import re
import sys


def escape(text):
    return text.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n").replace("\r", "\\r")


def decoded(message, name):
    value = message[name]
    if value is None:
        return ""
    # A folded line is unfolded by removing its line ends (RFC 5322, 2.2.3).
    unfolded = re.sub(r"\r?\n(?=[ \t])", "", str(value))
    return str(email.header.make_header(email.header.decode_header(unfolded)))


def source_name(message):
    # "PATH POSITION": the message file's name and the position.
    path, position = decoded(message, "X-Quarrix-Source").rsplit(" ", 1)
    return os.path.basename(path) + "#" + position


def mail_lines(messages, unquote_from):
    names = {}
    for message in messages:
        names[message["Message-ID"].strip()] = source_name(message)
    lines = []
    for message in messages:
        body = message.get_payload(decode=True).decode("utf-8")
        if unquote_from:
            body = re.sub(r"(?m)^>(>*From )", r"\1", body)
        references = " ".join(names.get(ref, "?" + ref) for ref in (message["References"] or "").split())
        reply = (message["In-Reply-To"] or "").strip()
        file, position = source_name(message).split("#")
        lines.append([file, position, decoded(message, "X-Quarrix-Folder"), decoded(message, "From"),
                      decoded(message, "To"), decoded(message, "Subject"), message["Date"] or "",
                      names.get(reply, reply), references, message.get_content_type() + ";" +
                      (message.get_content_charset() or "") + ";" + (message["Content-Transfer-Encoding"] or ""),
                      body])
    return lines


def record_lines(records):
    lines = []
    for record in records:
        lines.append([os.path.basename(record["path"]), str(record["position"]), record["folder"],
                      record["folder_reference"], str(record["record_type"]), record["author_name"] or "",
                      record["author_address"] or "", record["recipient_name"] or "",
                      record["recipient_address"] or "", record["subject"], record["date_iso"] or "",
                      record["date_kind"], "yes" if record["message_id"] else "no", record["text"]])
    return lines


def main():
    kind, path = sys.argv[1], sys.argv[2]
    if kind == "mbox":
        lines = mail_lines(list(mailbox.mbox(path, create=False)), True)
    elif kind == "eml":
        messages = []
        for directory, _, files in sorted(os.walk(path)):
            for name in sorted(files):
                with open(os.path.join(directory, name), "rb") as file:
                    messages.append(email.message_from_binary_file(file, policy=email.policy.compat32))
                print("file " + escape(os.path.relpath(os.path.join(directory, name), path)))
        lines = mail_lines(messages, False)
    elif kind == "csv":
        with open(path, newline="", encoding="utf-8") as file:
            records = list(csv.DictReader(file))
        for record in records:
            for key in ("author_name", "author_address", "recipient_name", "recipient_address", "date_iso"):
                record[key] = record[key] or None
        lines = record_lines(records)
    else:
        with open(path, encoding="utf-8") as file:
            lines = record_lines([json.loads(line) for line in file])
    for line in sorted(lines):
        print("\t".join(escape(field) for field in line))


main()
