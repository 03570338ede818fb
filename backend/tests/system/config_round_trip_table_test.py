#!/usr/bin/env python3
"""What REST stores, the export carries and the import takes back, as one table.

Every row is one record sent through the REST API of a first service: records at and beyond
each bound, inline scripts, rule modes, flags, texts that are no UTF-8 and numbers past 64
bits. A row is either stored, or refused with the reason it names. The first service's export
is imported into a fresh second service and exported again: the two documents are the same.
Each record REST refused is then put into an import file of its own: the import refuses it too
(or skips it with the same reason), and the second service's configuration stays as it was.
Hand-written import files without a task's name, cron or target or a group's name, or with null
there, are refused naming the member; with the empty text they are taken.

The scheduler's own cron examples (also with fields apart by tabs and line ends), unlisted
script languages, nameless rules with a source and switches given as numbers or as texts the
JSON library reads as meant ("True", "yes", "on", "" for off) are rows like any other: they must
be stored. A task whose cron never fires is refused by REST but comes back from an older backup:
it is put into the first service by an import file, which takes it with a warning naming the
task and why; the task list says so too, and it goes round like every stored row.

Both services run in a network namespace of their own with only loopback: the nodes made
here resolve host names nobody should be asked about.
Usage: config_round_trip_table_test.py <path of norvelcom-tolvareen-svc>"""
import json
import os
import shutil
import sys
import tempfile
import urllib.error
import urllib.request
import uuid

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from running_service import HANG_SECONDS, free_port, in_private_network, start_service, stop

MIB4 = 4 * 1024 * 1024
FORMAT = {"format": "norvelcom-tolvareen-config", "formatVersion": 1}
MODES = "(expected 1:1, string, lua, js or ai)"
RAW = "@@raw@@"  # stands for raw bytes in a body that json.dumps cannot write


def send(port, method, path, body=None, raw=None, timeout=HANG_SECONDS):
    """One REST call; (status, parsed JSON answer) also for error statuses. `raw` replaces the
    text RAW in the JSON body with bytes as they are. `timeout`: the longest silence of the
    service while it works on the call."""
    data = None
    if body is not None:
        data = json.dumps(body, ensure_ascii=False).encode()
        if raw is not None:
            data = data.replace(RAW.encode(), raw)
    req = urllib.request.Request(f"http://127.0.0.1:{port}{path}", data=data, method=method,
                                 headers={"Content-Type": "application/json"})
    try:
        with urllib.request.urlopen(req, timeout=timeout) as resp:
            return resp.status, json.loads(resp.read() or b"null")
    except urllib.error.HTTPError as e:
        return e.code, json.loads(e.read() or b"null")


def text(n, ch="x"):
    return ch * n


class Row:
    """One record: the REST calls that make it, the import entry that carries it, and what
    REST answers (None: stored) and the import then (its message or skip reason)."""

    def __init__(self, label, section, calls, entry, refused=None, import_refused=None,
                 exported=True, raw=None, stored_as=None):
        self.label, self.section, self.calls, self.entry = label, section, calls, entry
        self.refused, self.import_refused, self.exported, self.raw = refused, import_refused, exported, raw
        self.outcome = None  # what REST answered: None stored, else the refusal
        self.stored_as = stored_as or {}  # members the export shows otherwise than they were sent
        self.backup_warning = None  # refused by REST, stored by an older backup's import with this warning
        self.never_fires = None  # what the task list says of it


def new_id():
    return str(uuid.uuid4())


def node(label, refused=None, import_refused=None, raw=None, **members):
    body = {"type": "osc", "name": label, "ip": "127.0.0.1", "port": 9000, **members}
    entry = {"id": new_id(), **body}
    return Row(label, "nodes", [("POST", "/api/nodes", body)], entry, refused, import_refused, raw=raw)


def rule(label, refused=None, import_refused=None, create=None, settings=None):
    """A rule made with POST /api/store/rule and changed with the setting routes."""
    body = {"name": label, "protocol": "udp", "ip": "127.0.0.1", "path": "/" + label, **(create or {})}
    entry = {"id": new_id(), "value": "", "destination": "", "mode": "1:1", "code": "", "active": False,
             "logEnabled": False, **body}
    calls = [("POST", "/api/store/rule", body)]
    for key, value in (settings or {}).items():
        calls.append(("POST", f"/api/store/{key}", {"kind": "rule", "id": None, key: value}))
        entry[key] = value
    return Row(label, "rules", calls, entry, refused, import_refused)


def variable(label, refused=None, import_refused=None, **members):
    body = {"name": label, "protocol": "udp", "ip": "127.0.0.1", "path": "/" + label, **members}
    return Row(label, "variables", [("POST", "/api/store/store", body)], {"id": new_id(), **body}, refused,
               import_refused)


def task(label, refused=None, import_refused=None, stored_as=None, **members):
    body = {"name": label, "cron": "0 6 * * 1-5", "targetId": "group-1", "payload": "", "enabled": True, **members}
    entry = {"id": new_id(), "logEnabled": False, "action": "routing-group", **body}
    return Row(label, "scheduledTasks", [("POST", "/api/scheduled-tasks", body)], entry, refused, import_refused,
               stored_as=stored_as)


def task_from_backup(label, cron, problem):
    """A task whose cron never fires: REST refuses the cron, an older backup brings it back."""
    row = task(label, cron=cron, refused=f"cron {problem}")
    row.backup_warning = f'task "{label}" never fires: its cron "{cron}" {problem}'
    row.never_fires = f"its cron {problem}"
    return row


def group(label, refused=None, import_refused=None, **members):
    body = {"name": label, "description": "", "subs": [], **members}
    entry = {"id": new_id(), "isDefault": False, "logEnabled": False, **body}
    return Row(label, "routingGroups", [("POST", "/api/routing-groups", body)], entry, refused, import_refused)


def global_var(index, label, refused=None, import_refused=None, **members):
    body = {"name": label, "value": "", **members}
    return Row(label, "globalVars", [("PUT", f"/api/vars/{index}", body)], {"index": index, **body}, refused,
               import_refused)


def script(label, refused=None, language="lua", code="", stored_language="lua"):
    """Script rules are not part of the configuration file: REST alone."""
    body = {"name": label, "language": language, "code": code}
    row = Row(label, None, [("POST", "/api/rules", body)], None, refused, exported=False)
    row.stored_language = stored_language
    return row


SWITCH_REFUSED = "must be true, false, yes, on, 1, 0 or empty"


def switch(label, value, on=True):
    """A rule switched with a value that is no JSON flag (the file itself takes only flags)."""
    row = rule(label, settings={"active": value})
    row.stored_as = {"active": on}
    return row


def switch_refused(label, value):
    """A text the JSON library would misread ("off" as on) or that means nothing."""
    return rule(label, settings={"active": value}, refused=f"active {SWITCH_REFUSED}",
                import_refused='rules[0]: "active" must be true or false')


def log_switch(label, value, on):
    """The log flag of a rule, set by name ("byName" given as a text too)."""
    row = rule(label)
    row.calls.append(("POST", "/api/store/log", {"kind": "rule", "id": None, "enabled": value, "byName": "Yes"}))
    row.stored_as = {"logEnabled": on}
    return row


def group_switches(label, capture, log_value, on):
    """A group made with "captureFromCurrent" and its log flag changed, both given as texts."""
    row = group(label, captureFromCurrent=capture)
    row.calls.append(("PUT", "/api/routing-groups/{id}", {"logEnabled": log_value}))
    del row.entry["captureFromCurrent"]  # a request member only
    row.stored_as = {"logEnabled": on}
    return row


def setting(label, route, key, value, stored=None, refused=None):
    """A discovery or syslog switch: the export carries the setting it stores ("1" or "0")."""
    row = Row(label, "settings", [("POST", route, {"enabled": value})], {key: stored if refused is None else value},
              refused, None if refused is None else f"settings.{key}: not a valid value")
    return row


INLINE_LUA = "lua:local x = tonumber(value)\n\tif x > 1 then\r\n\t\ttvq.log('big')\n\tend"
INLINE_JS = "js:if (value > 1) {\n\ttvq.log('big');\n}"

ROWS = [
    # Nodes: names, hosts, ports, passwords and options.
    node("node-name-at-bound", name=text(256, "n")),
    node("node-name-past", name=text(257, "n"), refused="name too long (at most 256 bytes)",
         import_refused='nodes[0]: "name" too long (at most 256 bytes)'),
    node("node-name-list", name=["Desk", 1], refused="name must be a text",
         import_refused='nodes[0]: "name" must be a text'),
    node("node-host-at-bound", ip=text(253, "h")),
    node("node-host-past", ip=text(254, "h"), refused="ip too long (at most 253 bytes)",
         import_refused='nodes[0]: "ip" too long (at most 253 bytes)'),
    node("node-port-0", port=0),
    node("node-port-65535", port=65535),
    node("node-port-65536", port=65536, refused="port must be between 0 and 65535",
         import_refused='nodes[0]: "port" must be between 0 and 65535'),
    node("node-port-true", port=True, refused="port must be a whole number",
         import_refused='nodes[0]: "port" must be a whole number'),
    node("node-port-2^64", port=2 ** 64, refused="port out of range",
         import_refused="the request is not valid: port out of range"),
    node("node-password-at-bound", password="p\tw\n" + text(MIB4 - 4, "p")),
    node("node-password-past", password=text(MIB4 + 1, "p"), refused="password too long (at most 4194304 bytes)",
         import_refused='nodes[0]: "password" is too long'),
    node("node-options-empty", options={}),
    node("node-options-foreign", options={"rate": 1}, refused="node type 'osc' takes no options",
         import_refused="node type 'osc' takes no options"),
    node("node-name-not-utf8", name=RAW, raw=b"Desk \xff", refused="request body is not valid UTF-8",
         import_refused="the request is not valid UTF-8"),
    node("node-name-lone-surrogate", name=RAW, raw=b"Desk \\ud800", refused="request body is not valid UTF-8",
         import_refused="the request is not valid UTF-8"),
    node("node-name-surrogate-pair", name="Desk \U0001F3A7"),

    # Rules: inline scripts, destinations, modes, code, values and switches.
    rule("rule-inline-lua", create={"destination": INLINE_LUA}),
    rule("rule-inline-js", settings={"destination": INLINE_JS}),
    rule("rule-inline-at-bound", settings={"destination": "lua:" + text(MIB4 - 4, "c")}),
    rule("rule-inline-past", settings={"destination": "lua:" + text(MIB4 - 3, "c")},
         refused="destination too long (at most 4194304 bytes)", import_refused='rules[0]: "destination" is too long'),
    rule("rule-address-at-bound", create={"destination": "node://a/" + text(8183, "p")}),
    rule("rule-address-past", create={"destination": "node://a/" + text(8184, "p")},
         refused="destination too long (at most 8192 bytes)",
         import_refused='rules[0]: "destination" too long (at most 8192 bytes)'),
    rule("rule-address-line-break", settings={"destination": "node://a/fader\n1"},
         refused="destination must not hold control characters",
         import_refused='rules[0]: "destination" must not hold control characters'),
    rule("rule-mode-ai", settings={"mode": "ai"}),
    rule("rule-mode-string", settings={"mode": "string", "code": "${value} dB\n"}),
    rule("rule-mode-Lua", settings={"mode": "Lua"}, refused=f'unknown mode "Lua" {MODES}',
         import_refused=f'rules[0]: unknown mode "Lua" {MODES}'),
    rule("rule-mode-JS", settings={"mode": "JS"}, refused=f'unknown mode "JS" {MODES}',
         import_refused=f'rules[0]: unknown mode "JS" {MODES}'),
    rule("rule-code-at-bound", settings={"code": text(MIB4, "c")}),
    rule("rule-code-past", settings={"code": text(MIB4 + 1, "c")}, refused="code too long (at most 4194304 bytes)",
         import_refused='rules[0]: "code" is too long'),
    rule("rule-lua-code-lines", settings={"mode": "lua", "code": "local x = value\n\treturn x .. 'a\\0b'\n"}),
    rule("rule-name-past", create={"name": text(257, "n")}, refused="name too long (at most 256 bytes)",
         import_refused='rules[0]: "name" too long (at most 256 bytes)'),
    rule("rule-path-at-bound", create={"path": "/" + text(8191, "p")}),
    rule("rule-path-past", create={"path": "/" + text(8192, "p")}, refused="path too long (at most 8192 bytes)",
         import_refused='rules[0]: "path" too long (at most 8192 bytes)'),
    rule("rule-value-at-bound", create={"value": "line 1\r\nline 2\t" + text(MIB4 - 15, "v")}),
    rule("rule-value-past", create={"value": text(MIB4 + 1, "v")}, refused="value too long (at most 4194304 bytes)",
         import_refused='rules[0]: "value" is too long'),
    switch("rule-active-1", 1),
    switch("rule-active-true-text", "true"),
    switch("rule-active-True", "True"),
    switch("rule-active-yes", "yes"),
    switch("rule-active-ON", "ON"),
    switch("rule-active-FALSE", "FALSE", on=False),
    switch("rule-active-empty", "", on=False),
    switch("rule-active-0-text", "0", on=False),
    switch_refused("rule-active-off", "off"),
    switch_refused("rule-active-no", "no"),
    switch_refused("rule-active-maybe", "maybe"),
    switch_refused("rule-active-flase", "flase"),
    log_switch("rule-log-on", "on", True),
    log_switch("rule-log-False", "False", False),
    rule("rule-nameless-with-source", create={"name": ""}),
    Row("rule-nameless-without-source", "rules", [("POST", "/api/store/rule", {"name": ""})],
        {"id": new_id(), "name": "", "protocol": "manual", "ip": "", "path": "/rule/" + new_id()},
        refused="sourceless rule needs a name", import_refused='rules[0]: "name" must not be empty'),

    # Stored values.
    variable("var-value-at-bound", value=text(MIB4, "v")),
    variable("var-value-past", value=text(MIB4 + 1, "v"), refused="value too long (at most 4194304 bytes)",
             import_refused='variables[0]: "value" is too long'),
    variable("var-path-past", path="/" + text(8192, "p"), refused="path too long (at most 8192 bytes)",
             import_refused='variables[0]: "path" too long (at most 8192 bytes)'),

    # Scheduled tasks, with the scheduler's own cron examples.
    task("task-payload-at-bound", payload=text(4096, "t")),
    task("task-payload-past", payload=text(4097, "t"), refused="payload too long (at most 4096 bytes)",
         import_refused='scheduledTasks[0]: "payload" too long (at most 4096 bytes)'),
    task("task-name-past", name=text(257, "n"), refused="name too long (at most 256 bytes)",
         import_refused='scheduledTasks[0]: "name" too long (at most 256 bytes)'),
    task("task-target-past", targetId=text(257, "g"), refused="targetId too long (at most 256 bytes)",
         import_refused='scheduledTasks[0]: "targetId" too long (at most 256 bytes)'),
    task("task-cron-escape", cron="0 6 * * *\x1b", refused="cron must not hold control characters",
         import_refused='scheduledTasks[0]: "cron" must not hold control characters'),
    task("task-cron-tabs", cron="0\t6 * * 1-5"),
    task("task-cron-line-ends", cron="0 6\r\n* *\t1-5\n"),
    task("task-enabled-False", enabled="False", logEnabled="yes", stored_as={"enabled": False, "logEnabled": True}),
    task("task-enabled-off", enabled="off", refused=f"enabled {SWITCH_REFUSED}",
         import_refused='scheduledTasks[0]: "enabled" must be true or false'),
    task("task-logEnabled-no", logEnabled="no", refused=f"logEnabled {SWITCH_REFUSED}",
         import_refused='scheduledTasks[0]: "logEnabled" must be true or false'),
    task_from_backup("task-cron-MON-FRI", "0 6 * * MON-FRI",
                     'has a day of week field "MON-FRI" that matches no value from 0 to 6'),
    task_from_backup("task-cron-31-February", "0 0 31 2 *",
                     'has day of month "31", month "2" and day of week "*", which no date has together'),
    *[task(f"task-cron-{field}", cron=f"{field} * * * *") for field in ("/20", "0-100", "5x", "1,MON", "5,*/0")],

    # Routing groups and their subscriptions.
    group("group-description-at-bound", description=text(4096, "d")),
    group("group-description-past", description=text(4097, "d"), refused="description too long (at most 4096 bytes)",
          import_refused='routingGroups[0]: "description" too long (at most 4096 bytes)'),
    group("group-sub-at-bound", subs=[{"kind": "dante", "rxDevice": text(31, "r"), "rxChannel": "1",
                                       "txDevice": "TX", "txChannel": "1"}]),
    group("group-sub-past", subs=[{"kind": "dante", "rxDevice": text(32, "r"), "rxChannel": "1",
                                   "txDevice": "TX", "txChannel": "1"}],
          refused="subs[0]: rxDevice too long (at most 31 bytes)",
          import_refused='routingGroups[0].subs[0]: "rxDevice" too long (at most 31 bytes)'),

    group_switches("group-switch-texts", "yes", "On", True),
    group_switches("group-switch-empty", "", "", False),
    # "captureFromCurrent" is a request member only: REST alone.
    Row("group-capture-off", None, [("POST", "/api/routing-groups", {"name": "group-capture-off",
                                                                     "captureFromCurrent": "off"})],
        None, refused=f"captureFromCurrent {SWITCH_REFUSED}", exported=False),

    # Discovery and syslog switches: stored as the settings "1" and "0".
    setting("setting-mdns-On", "/api/discovery/mdns", "discovery.mdns", "On", stored="1"),
    setting("setting-dante-empty", "/api/discovery/dante", "discovery.dante", "", stored="0"),
    setting("setting-syslog-FALSE", "/api/syslog/enabled", "syslog.enabled", "FALSE", stored="0"),
    setting("setting-sap-off", "/api/discovery/sap", "discovery.sap", "off", refused=f"enabled {SWITCH_REFUSED}"),
    setting("setting-livewire-no", "/api/discovery/livewire", "discovery.livewire", "no",
            refused=f"enabled {SWITCH_REFUSED}"),

    # Global variables.
    global_var(1, "gv-value-at-bound", value="a\nb\t" + text(MIB4 - 4, "v")),
    global_var(2, "gv-value-past", value=text(MIB4 + 1, "v"), refused="value too long (at most 4194304 bytes)",
               import_refused='globalVars[0]: "value" is too long'),
    global_var(3, text(257, "n"), refused="name too long (at most 256 bytes)",
               import_refused='globalVars[0]: "name" too long (at most 256 bytes)'),

    # Script rules: REST only (the configuration file does not carry them).
    script("script-code-at-bound", language="javascript", code=text(MIB4, "c"), stored_language="javascript"),
    script("script-code-past", language="javascript", code=text(MIB4 + 1, "c"),
           refused="code too long (at most 4194304 bytes)"),
    script("script-lua-zero-byte-hidden", code="return 1\0tvq.vars.set(1, 'hidden')", refused="line 1: "),
    *[script(f"script-language-{language or 'empty'}", language=language)
      for language in ("Lua", "", "cobol")],
]


def apply_rest(port, row):
    """Sends the row's calls; the first refusal ends it. Returns None or the refusal text."""
    made = None
    for method, path, body in row.calls:
        body = dict(body)
        if "id" in body and body["id"] is None:
            body["id"] = made
        path = path.replace("{id}", str(made))
        status, answer = send(port, method, path, body, row.raw)
        if status >= 400:
            return answer.get("error", answer) if isinstance(answer, dict) else answer
        assert status in (200, 201), f"{row.label}: {method} {path} answered {status} {str(answer)[:200]}"
        if made is None and isinstance(answer, dict):
            made = answer.get("id")
    return None


def check_rest(row):
    expected = row.refused
    got = row.outcome
    if expected is None:
        assert got is None, f"{row.label}: refused by REST: {str(got)[:200]}"
    elif expected.endswith(": "):  # the compiler's message follows
        assert got is not None and str(got).startswith(expected), f"{row.label}: {str(got)[:200]}"
    else:
        assert got == expected, f"{row.label}: REST answered {str(got)[:200]!r}, not {expected!r}"


def by_name(doc, section, name):
    for entry in doc[section]:
        if entry.get("name") == name:
            return entry
    return None


def check_exported(doc, row):
    """The stored record is in the export with what was sent."""
    if row.section is None:
        return
    if row.section == "settings":
        for key, value in row.entry.items():
            assert doc["settings"].get(key) == value, f"{row.label}: {key} exported as {doc['settings'].get(key)!r}"
        return
    if row.section == "globalVars":
        found = next((e for e in doc["globalVars"] if e["index"] == row.entry["index"]), None)
    else:
        found = by_name(doc, row.section, row.entry["name"])
    assert found is not None, f"{row.label}: not in the export"
    for key, value in {**row.entry, **row.stored_as}.items():
        if key in ("id", "type", "subs") or (key == "port" and row.section != "nodes"):
            continue
        if key == "options":
            assert found.get("options", {}) == value, f"{row.label}: options {found.get('options')}"
            continue
        assert found.get(key) == value, f"{row.label}: {key} exported as {str(found.get(key))[:80]!r}"


def comparable(doc):
    """The document without its time, each section in id (or index) order: a second service
    orders nodes made within one second by id."""
    out = {k: v for k, v in doc.items() if k != "exportedAt"}
    for section in ("nodes", "rules", "variables", "scheduledTasks", "routingGroups"):
        out[section] = sorted(doc[section], key=lambda e: e["id"])
    return out


def import_refusal(port, row):
    """The row's record in an import file of its own: the import's message or skip reason,
    or None when it was taken."""
    records = row.entry if row.section == "settings" else [row.entry]
    status, report = send(port, "POST", "/api/config/import",
                          {"mode": "append", "config": {**FORMAT, row.section: records}}, row.raw)
    if status == 200 and report.get("ok"):
        skipped = report.get("skipped", [])
        return skipped[0]["reason"] if skipped else None
    assert status == 400, f"{row.label}: import answered {status} {str(report)[:300]}"
    errors = report.get("errors") or [report.get("error")]
    return errors[0]


def restore_from_backup(port, row):
    """The row's record, refused by REST, in an import file of an older backup: taken with its
    warning, and the task list says that it never fires."""
    status, report = send(port, "POST", "/api/config/import",
                          {"mode": "append", "config": {**FORMAT, row.section: [row.entry]}})
    assert status == 200 and report.get("ok"), f"{row.label}: the backup was not imported: {str(report)[:300]}"
    assert report["skipped"] == [], f"{row.label}: skipped {report['skipped']}"
    assert report["warnings"] == [row.backup_warning], f"{row.label}: warnings {report['warnings']}"
    status, tasks = send(port, "GET", "/api/scheduled-tasks")
    listed = next(t for t in tasks if t["name"] == row.label)
    assert listed["neverFires"] == row.never_fires, f"{row.label}: listed as {listed['neverFires']!r}"
    row.outcome = None  # stored now, as an import stores it


# Members every record the service stores holds, and a hand-written entry of each section.
REQUIRED_MEMBERS = (("scheduledTasks", ("name", "cron", "targetId"),
                     {"name": "t", "cron": "0 6 * * *", "targetId": "g", "enabled": True}),
                    ("routingGroups", ("name",), {"name": "g"}))


def check_required_members(port):
    """Hand-written import documents: a required member absent or null is refused naming it (400),
    an empty one is taken as a change through REST stores it (200)."""
    for section, keys, members in REQUIRED_MEMBERS:
        for key in keys:
            for form in ("absent", "null", "empty"):
                entry = {"id": new_id(), **members}
                if form == "absent":
                    del entry[key]
                else:
                    entry[key] = None if form == "null" else ""
                status, report = send(port, "POST", "/api/config/import",
                                      {"mode": "append", "config": {**FORMAT, section: [entry]}})
                label = f"{section}.{key} {form}"
                if form == "empty":
                    assert status == 200 and report.get("ok"), f"{label}: answered {status} {str(report)[:300]}"
                    assert report["skipped"] == [], f"{label}: skipped {report['skipped']}"
                    stored = next(e for e in export(port)[section] if e["id"] == entry["id"])
                    assert stored[key] == "", f"{label}: stored as {stored[key]!r}"
                else:
                    assert status == 400, f"{label}: answered {status} {str(report)[:300]}"
                    assert report.get("errors") == [f'{section}[0]: "{key}" is required'], f"{label}: {report}"


def export(port, timeout=HANG_SECONDS):
    status, doc = send(port, "GET", "/api/config/export?secrets=1", timeout=timeout)
    assert status == 200, f"export answered {status}"
    return doc


def main():
    service = os.path.abspath(sys.argv[1])
    outer = in_private_network()
    if outer is not None:
        return outer
    tmp_a, tmp_b = tempfile.mkdtemp(prefix="tvq-trip-a-"), tempfile.mkdtemp(prefix="tvq-trip-b-")
    first = second = None
    try:
        port_a = free_port()
        first = start_service(service, tmp_a, port_a)
        for row in ROWS:
            row.outcome = apply_rest(port_a, row)
            check_rest(row)
        for row in ROWS:
            if row.backup_warning is not None:
                restore_from_backup(port_a, row)
        for row in ROWS:
            if row.outcome is None and not row.exported:
                status, scripts = send(port_a, "GET", "/api/rules")
                found = next(s for s in scripts if s["name"] == row.label)
                assert found["language"] == row.stored_language, f"{row.label}: {found['language']}"
        exported = export(port_a)
        for row in ROWS:
            if row.outcome is None:
                check_exported(exported, row)

        port_b = free_port()
        second = start_service(service, tmp_b, port_b)
        status, report = send(port_b, "POST", "/api/config/import", {"mode": "replace", "config": exported})
        assert status == 200 and report["ok"], f"the export was not imported: {str(report)[:500]}"
        assert report["skipped"] == [], f"the import skipped: {report['skipped']}"
        for row in ROWS:
            if row.backup_warning is not None:
                assert row.backup_warning in report["warnings"], f"{row.label}: not warned: {report['warnings']}"
        again = export(port_b)
        assert comparable(again) == comparable(exported), "the export of the import differs from the export"

        for row in ROWS:
            if row.outcome is None or row.section is None:
                continue
            got = import_refusal(port_b, row)
            assert got is not None, f"{row.label}: REST refused ({row.outcome}), the import took it"
            assert got == row.import_refused, f"{row.label}: the import answered {got!r}"
        assert comparable(export(port_b)) == comparable(exported), "a refused import changed the configuration"
        check_required_members(port_a)
        refused = sum(1 for row in ROWS if row.outcome is not None)
        print(f"ok: {len(ROWS)} rows, {len(ROWS) - refused} stored and round, {refused} refused by both")
        return 0
    finally:
        stop(first)
        stop(second)
        shutil.rmtree(tmp_a, ignore_errors=True)
        shutil.rmtree(tmp_b, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
