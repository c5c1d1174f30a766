"""Signing test fixtures the way a release is signed: openssl, DER signatures."""

import functools
import os
import subprocess
from pathlib import Path

REPO = Path(__file__).resolve().parents[3]
TEST_KEY = REPO / "tests" / "keys" / "test-release-key.pem"


@functools.cache
def wrong_key() -> Path:
    """A key pair that no build trusts."""
    path = Path(os.environ.get("NIVRA_SANDBOX", "/tmp")) / "wrong-key.pem"
    subprocess.run(["openssl", "ecparam", "-name", "prime256v1", "-genkey", "-noout", "-out", str(path)],
                   check=True, capture_output=True)
    return path


def sign(path: Path, key: Path = TEST_KEY) -> Path:
    signature = path.with_name(path.name + ".sig")
    subprocess.run(["openssl", "dgst", "-sha256", "-sign", str(key), "-out", str(signature), str(path)],
                   check=True, capture_output=True)
    return signature
