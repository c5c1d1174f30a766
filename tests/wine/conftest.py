import re

import pytest

from harness import net
from harness.httpserver import HttpServer
from harness.wine import Install


def pytest_configure(config):
    config.addinivalue_line("markers", "slow: waits for a time-out")


@pytest.fixture
def install(request):
    name = re.sub(r"[^A-Za-z0-9]+", "-", request.node.name)[:40]
    return Install(name)


@pytest.fixture
def standalone_server():
    server = HttpServer("127.0.0.1", 80)
    yield server
    server.close()


@pytest.fixture
def update_server():
    server = HttpServer("127.0.0.1", 9000)
    yield server
    server.close()


@pytest.fixture(autouse=True)
def online():
    net.set_online(True)
    yield
    net.set_online(True)
