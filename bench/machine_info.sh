#!/usr/bin/env bash
# Where a benchmark ran, so that figures from two machines can be told apart: the processor and
# its cores, the memory, the kernel, and for each PATH given the file system it lies on and the
# disk under that.
#
#   bench/machine_info.sh [PATH...]
#
# Every benchmark prints this before its figures. Only reads /proc, /sys and the mount table.
set -uo pipefail

cpu_model=$(awk -F': *' '/^model name/ {print $2; exit}' /proc/cpuinfo)
cores=$(nproc 2>/dev/null || getconf _NPROCESSORS_ONLN)
memory=$(awk '/^MemTotal:/ {printf "%.1f GiB", $2 / 1048576}' /proc/meminfo)
hypervisor=""
grep -qw hypervisor /proc/cpuinfo && hypervisor=", virtual machine"
echo "machine: $cores cores of ${cpu_model:-an unknown processor}$hypervisor; $memory memory;" \
  "kernel $(uname -r); load average $(cut -d' ' -f1-3 /proc/loadavg)"

# The whole-disk device under a block device (a partition's parent), or nothing.
disk_of() {
  local name
  name=$(basename "$(readlink -f "$1")")
  [ -e "/sys/class/block/$name" ] || return 1
  if [ -e "/sys/class/block/$name/partition" ]; then
    name=$(basename "$(dirname "$(readlink -f "/sys/class/block/$name")")")
  fi
  echo "$name"
}

# Size, kind, model, driver and I/O scheduler of a disk under /sys/block. A virtual disk often
# says it is rotational whatever lies under it; that is printed as it is said.
describe_disk() {
  local q="/sys/block/$1" size kind model driver scheduler
  size=$(awk '{printf "%.0f GiB", $1 * 512 / 1073741824}' "$q/size" 2>/dev/null)
  kind="solid state"
  [ "$(cat "$q/queue/rotational" 2>/dev/null)" = 1 ] && kind="says rotational"
  model=$(tr -s ' ' 2>/dev/null <"$q/device/model")
  driver=$(basename "$(readlink -f "$q/device/driver" 2>/dev/null)" 2>/dev/null)
  scheduler=$(sed -n 's/.*\[\(.*\)\].*/\1/p' "$q/queue/scheduler" 2>/dev/null)
  local text="$1, ${size:-size unknown}, $kind${model:+, $model}${driver:+, driver $driver}"
  echo "$text${scheduler:+, scheduler $scheduler}"
}

for path in "$@"; do
  [ -e "$path" ] || continue
  read -r source fstype options <<<"$(findmnt -no SOURCE,FSTYPE,OPTIONS -T "$path" 2>/dev/null)"
  [ -z "${fstype:-}" ] && fstype=$(stat -f -c %T "$path")
  line="files: $path on $fstype"
  if disk=$(disk_of "${source:-none}" 2>/dev/null) && [ -d "/sys/block/$disk" ]; then
    line+=" ($source; disk $(describe_disk "$disk"))"
  elif [ -n "${source:-}" ]; then
    line+=" ($source, no disk)"
  fi
  echo "$line${options:+; mounted $options}"
done
