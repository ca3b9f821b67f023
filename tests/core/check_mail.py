"""Checks a mail export of `quarrix export` as a strict reader would, against the JSON Lines
export of the same messages: every message parses with Python's strict email policy with no
defect, every header line is ASCII, at most 78 characters where it could be folded and never
over 998, Message-IDs are unique, and the decoded subject, names, addresses and body are the
records' own.

usage: check_mail.py mbox|eml|maildir PATH RECORDS.jsonl
       check_mail.py notmuch SHOW.json RECORDS.jsonl...

The second form checks the subjects notmuch (GMime) decoded, as `notmuch show --format=json`
wrote them, against the records of every cabinet indexed.

Prints "messages N" and then one line per problem found (none when all is well).
"""
import email
import email.header
import email.policy
import email.utils
import json
import mailbox
import os
import re
import sys

problems = []


def problem(where, text):
    problems.append(where + ": " + text)


def raw_messages(kind, path):
    if kind == "mbox":
        box = mailbox.mbox(path, create=False)
        for key in box.keys():
            yield "mbox #" + str(key), box.get_bytes(key)
    else:
        for directory, _, files in sorted(os.walk(path)):
            if kind == "maildir" and os.path.basename(directory) not in ("cur", "new"):
                continue
            for name in sorted(files):
                with open(os.path.join(directory, name), "rb") as file:
                    yield os.path.relpath(os.path.join(directory, name), path), file.read()


def check_lines(where, raw):
    head = raw.split(b"\n\n", 1)[0] if b"\r\n\r\n" not in raw else raw.split(b"\r\n\r\n", 1)[0]
    for line in re.split(rb"\r?\n", head):
        if any(byte > 0x7E or (byte < 0x20 and byte != 0x09) for byte in line):
            problem(where, "header line not printable ASCII: %r" % line[:80])
        if len(line) > 998:
            problem(where, "header line over 998: %r" % line[:80])
        # A line may pass 78 only when it is one word that cannot be folded.
        if len(line) > 78 and b" " in line.strip().split(b":", 1)[-1].strip():
            problem(where, "foldable header line over 78: %r" % line[:80])
    if re.search(rb"(^|\n)[^ \t\r\n][^:\r\n]*(\r?\n|$)", head):
        problem(where, "a header line without a colon")


def shown(text):
    """A header text as the export writes it: each control character as its Unicode control
    picture."""
    return "".join(chr(0x2400 + ord(c)) if ord(c) < 0x20 else "\u2421" if c == "\x7f" else c for c in text)


def display_name(raw):
    """The display name of a "NAME <ADDRESS>" header as it stands, its encoded-words decoded as
    RFC 2047 says: the blanks between two of them are no part of the text (Python's own address
    parser keeps them)."""
    value = re.sub(r"\r?\n(?=[ \t])", "", raw).strip()
    if not value.endswith(">"):
        return ""
    phrase = value.rsplit("<", 1)[0].strip()
    if phrase.startswith('"'):
        return re.sub(r"\\(.)", r"\1", phrase[1:-1])
    return str(email.header.make_header(email.header.decode_header(phrase)))


def body_text(message):
    body = message.get_payload(decode=True).decode("utf-8")
    body = body.replace("\r\n", "\n")
    return body


def shown_messages(value):
    """The messages of `notmuch show --format=json`, its threads walked."""
    if isinstance(value, dict):
        if "id" in value and "headers" in value:
            yield value
    elif isinstance(value, list):
        for item in value:
            yield from shown_messages(item)


def check_notmuch(path, records):
    with open(path, encoding="utf-8") as file:
        messages = list(shown_messages(json.load(file)))
    for message in messages:
        record = records.get("<" + message["id"] + ">")
        if record is None:
            problem(message["id"], "no record")
        elif message["headers"].get("Subject") != shown(record["subject"]):
            problem(message["id"], "subject %r, record %r" % (message["headers"].get("Subject"), record["subject"]))
    return len(messages)


def main():
    kind, path = sys.argv[1], sys.argv[2]
    records = {}
    for records_path in sys.argv[3:]:
        with open(records_path, encoding="utf-8") as file:
            for line in file:
                record = json.loads(line)
                records[record["message_id"]] = record
    if kind == "notmuch":
        print("messages %d" % check_notmuch(path, records))
        for line in problems:
            print(line)
        return
    seen = set()
    count = 0
    for where, raw in raw_messages(kind, path):
        count += 1
        check_lines(where, raw)
        try:
            message = email.message_from_bytes(raw, policy=email.policy.strict)
        except Exception as error:  # the strict policy raises on every defect
            problem(where, "strict parse: %r" % error)
            continue
        for defect in message.defects:
            problem(where, "defect %r" % defect)
        raw_values = {name.lower(): value for name, value in reversed(list(message.raw_items()))}
        values = {}
        for name in sorted(set(message.keys())):
            try:
                found = message.get_all(name)
            except Exception as error:
                problem(where, "header %s: %r" % (name, error))
                continue
            for value in found:
                for defect in getattr(value, "defects", ()):
                    problem(where, "header %s: defect %r" % (name, defect))
            values[name.lower()] = found
        message_id = str(message["Message-ID"]).strip()
        if message_id in seen:
            problem(where, "Message-ID repeated: " + message_id)
        seen.add(message_id)
        record = records.get(message_id)
        if record is None:
            problem(where, "no record with the Message-ID " + message_id)
            continue
        originals = {}
        for value in values.get("x-quarrix-address", []):
            address, original = str(value).split(" ", 1)
            originals[address] = original
        for header, name_field, address_field in (("from", "author_name", "author_address"),
                                                  ("to", "recipient_name", "recipient_address")):
            if header not in values:
                if header == "from" or record[name_field] is not None or record[address_field] is not None:
                    problem(where, "no " + header)
                continue
            addresses = values[header][0].addresses
            if len(addresses) != 1:
                problem(where, "%s holds %d addresses" % (header, len(addresses)))
                continue
            mailbox_ = addresses[0]
            name = display_name(raw_values[header])
            if name != shown(record[name_field] or ""):
                problem(where, "%s name %r, record %r" % (header, name, record[name_field]))
            # A screen name is the local part at the export's domain; an Internet address stays.
            original = originals.get(mailbox_.addr_spec, mailbox_.username if mailbox_.domain == "invalid"
                                     else mailbox_.addr_spec)
            if original != (record[address_field] or "unknown"):
                problem(where, "%s address %r, record %r" % (header, original, record[address_field]))
        if str(message["Subject"]) != shown(record["subject"]):
            problem(where, "subject %r, record %r" % (str(message["Subject"]), record["subject"]))
        body = body_text(message)
        if kind == "mbox" and message["Content-Transfer-Encoding"] == "8bit":
            body = re.sub(r"(?m)^>(>*From )", r"\1", body)
        text = record["text"]
        if body != text + ("\n" if text and not text.endswith("\n") else ""):
            problem(where, "body %r, record %r" % (body[:60], text[:60]))
    print("messages %d" % count)
    for line in problems:
        print(line)


main()
