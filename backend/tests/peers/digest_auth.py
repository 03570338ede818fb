#!/usr/bin/env python3
"""HTTP Digest (RFC 7616) checked with Python's own hashlib.

As a module: challenge(...) builds a WWW-Authenticate value, verify(...) checks an
Authorization header against it.
As a script: reads one JSON line per check from stdin
  {"authorization", "method", "user", "password", "realm", "nonce", "algorithm"}
and prints "ok" or "mismatch: <reason>" for each.
"""
import hashlib
import json
import re
import sys

HASHES = {"MD5": "md5", "SHA-256": "sha256", "SHA-512-256": "sha512_256", "SHA-512": "sha512"}


def h(algorithm, text):
    name = HASHES[algorithm.upper().removesuffix("-SESS")]
    return hashlib.new(name, text.encode("utf-8")).hexdigest()


def parse_authorization(value):
    scheme, _, rest = value.partition(" ")
    if scheme.lower() != "digest":
        return None
    fields = {}
    for m in re.finditer(r'([A-Za-z0-9_-]+)=(?:"((?:[^"\\]|\\.)*)"|([^,\s]*))', rest):
        raw = m.group(2)
        fields[m.group(1).lower()] = re.sub(r"\\(.)", r"\1", raw) if raw is not None else m.group(3)
    return fields


def verify(authorization, method, user, password, realm, nonce, algorithm):
    """Returns None when the header answers the challenge, else the reason."""
    f = parse_authorization(authorization or "")
    if f is None:
        return "not a Digest header"
    if f.get("realm") != realm or f.get("nonce") != nonce:
        return "realm or nonce differ"
    if f.get("algorithm", "MD5").upper() != algorithm.upper():
        return "algorithm differs: " + f.get("algorithm", "MD5")
    expected_user = h(algorithm, user + ":" + realm) if f.get("userhash") == "true" else user
    if f.get("username") != expected_user:
        return "username differs"
    ha1 = h(algorithm, f"{user}:{realm}:{password}")
    if algorithm.upper().endswith("-SESS"):
        ha1 = h(algorithm, f"{ha1}:{nonce}:{f.get('cnonce', '')}")
    ha2 = h(algorithm, f"{method}:{f.get('uri', '')}")
    if "qop" in f:
        if f["qop"] != "auth" or not re.fullmatch(r"[0-9a-f]{8}", f.get("nc", "")) or not f.get("cnonce"):
            return "qop, nc or cnonce malformed"
        expected = h(algorithm, f"{ha1}:{nonce}:{f['nc']}:{f['cnonce']}:auth:{ha2}")
    else:
        expected = h(algorithm, f"{ha1}:{nonce}:{ha2}")
    return None if f.get("response") == expected else "response differs"


def challenge(realm, nonce, algorithm, opaque="0paque", qop="auth"):
    value = f'Digest realm="{realm}", nonce="{nonce}", algorithm={algorithm}, opaque="{opaque}"'
    if qop:
        value += f', qop="{qop}"'
    return value


def main():
    for line in sys.stdin:
        c = json.loads(line)
        reason = verify(c["authorization"], c["method"], c["user"], c["password"], c["realm"], c["nonce"],
                        c["algorithm"])
        print("ok" if reason is None else "mismatch: " + reason, flush=True)


if __name__ == "__main__":
    main()
