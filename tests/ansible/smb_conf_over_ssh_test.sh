#!/bin/bash
# Runs smb_conf_over_ssh.yml with ansible-playbook through Debian's sshd, started on 127.0.0.1 on a free
# port with a private configuration, a generated host key and a generated client key, and ended with
# the test; no system service is touched. Exit 77 (skipped) where something it needs is missing.
# Usage: smb_conf_over_ssh_test.sh VELLICOR_CONF COLLECTION_FOLDER TEST_FOLDER
set -u
conf=$1 collection=$2 here=$3
skip() { echo "$1"; exit 77; }
command -v ansible-playbook >/dev/null || skip "ansible-playbook is not installed (Debian's ansible-core)"
command -v testparm >/dev/null || [ -x /usr/bin/testparm ] || skip "Samba's testparm is not installed"
for tool in /usr/sbin/sshd ssh ssh-keygen; do
    command -v "$tool" >/dev/null || skip "$tool is not installed (Debian's openssh-server, openssh-client)"
done
[ -d /run/sshd ] || skip "sshd's privilege separation folder /run/sshd is missing (made when the ssh service first starts)"
user=$(id -un)

work=$(mktemp -d "${TMPDIR:-/tmp}/vellicor-ansible-ssh-XXXXXX") || exit 1
sshd_pid= port=
finish() {
    # The shared connection first (it would end with sshd anyway), then the server.
    [ -S "$work/control" ] && ssh -o ControlPath="$work/control" -O exit -p "$port" 127.0.0.1 2>/dev/null
    if [ -n "$sshd_pid" ]; then
        kill "$sshd_pid" 2>/dev/null
        wait "$sshd_pid" 2>/dev/null
    fi
    rm -rf "$work"
}
trap finish EXIT
mkdir -p "$work/collections/ansible_collections/vellicor" "$work/tmp" "$work/home"
ln -s "$collection" "$work/collections/ansible_collections/vellicor/samba"
cp "$here/smb.conf" "$work/smb.conf"
ssh-keygen -q -t ed25519 -N '' -f "$work/host_key" || exit 1
ssh-keygen -q -t ed25519 -N '' -f "$work/client_key" || exit 1
cp "$work/client_key.pub" "$work/authorized_keys"

# A port the system gives free now; sshd refuses to start if another takes it first, and the test fails.
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
cat >"$work/sshd_config" <<CONFIG
ListenAddress 127.0.0.1
Port $port
HostKey $work/host_key
PidFile $work/sshd.pid
AuthorizedKeysFile $work/authorized_keys
AllowUsers $user
PermitRootLogin prohibit-password
PasswordAuthentication no
KbdInteractiveAuthentication no
UsePAM no
StrictModes no
CONFIG
/usr/sbin/sshd -D -e -f "$work/sshd_config" 2>"$work/sshd.log" &
sshd_pid=$!
# Ready once it answers on its port, within 10 seconds.
for _ in $(seq 100); do
    if ! kill -0 "$sshd_pid" 2>/dev/null; then
        cat "$work/sshd.log"
        skip "sshd did not start"
    fi
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
    sleep 0.1
done
echo "[127.0.0.1]:$port $(cut -d' ' -f1,2 "$work/host_key.pub")" >"$work/known_hosts"
cat >"$work/inventory" <<INVENTORY
server ansible_host=127.0.0.1 ansible_port=$port ansible_user=$user ansible_ssh_private_key_file=$work/client_key
INVENTORY
: >"$work/ansible.cfg"
# One connection for every step, ended with the test; the host key checked against the test's own
# known_hosts, and no request for a password.
ANSIBLE_CONFIG=$work/ansible.cfg ANSIBLE_HOME=$work/home ANSIBLE_LOCAL_TEMP=$work/home/tmp \
    ANSIBLE_REMOTE_TEMP=$work/home/remote ANSIBLE_COLLECTIONS_PATH=$work/collections TMPDIR=$work/tmp \
    ANSIBLE_PIPELINING=true ANSIBLE_NOCOLOR=1 ANSIBLE_RETRY_FILES_ENABLED=false \
    ANSIBLE_PYTHON_INTERPRETER=auto_silent ANSIBLE_HOST_KEY_CHECKING=true \
    ANSIBLE_SSH_ARGS="-o ControlMaster=auto -o ControlPersist=60 -o ControlPath=$work/control -o BatchMode=yes -o IdentitiesOnly=yes -o UserKnownHostsFile=$work/known_hosts -o StrictHostKeyChecking=yes" \
    ansible-playbook -i "$work/inventory" --diff -e "conf=$conf" -e "work=$work" "$here/smb_conf_over_ssh.yml"
