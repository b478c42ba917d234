# Qvr: the two set-up commands are `make run` and `make test`; both first
# install whatever Debian packages are missing.

BUILD    ?= build
SANITIZE ?= build-sanitize
FUZZ     ?= build-fuzz
STRESS   ?= build-gc-stress
TSAN     ?= build-tsan
JOBS     ?= $(shell nproc)
GAME     := $(BUILD)/game
ARGS     ?=

CMAKE_FLAGS := -G Ninja -DCMAKE_BUILD_TYPE=Release
# What only the tests need: the codec's tests compare our decoding with sox's.
TEST_PACKAGES := sox

.PHONY: all setup build data run test bench soak sanitize tsan gc-stress fuzz fuzz-smoke clean

all: build

setup:
	@sh scripts/setup.sh

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: setup $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

# The default data set, generated into the game folder beside the binary.
data: build
	cmake --build $(BUILD) --target data -j $(JOBS)

run: data
	$(GAME)/qvr $(ARGS)

test: data
	@sh scripts/setup.sh $(TEST_PACKAGES)
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

bench: build
	cmake --build $(BUILD) --target benchmarks -j $(JOBS)
	@for b in $(BUILD)/bench/bench_*; do $$b; done

# The network soak for a minute (the test suite runs it for 10 s): bob sends
# 2,000 object states and 20 position blocks a second to the host.
soak: data
	cmake --build $(BUILD) --target test_e2e -j $(JOBS)
	QVR_SOAK_SECONDS=60 $(BUILD)/tests/test_e2e --gtest_filter='NetSoak.*'

# Every test again under AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize: setup
	@sh scripts/setup.sh $(TEST_PACKAGES)
	cmake -S . -B $(SANITIZE) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQVR_SANITIZE=ON
	cmake --build $(SANITIZE) -j $(JOBS)
	cmake --build $(SANITIZE) --target data -j $(JOBS)
	ctest --test-dir $(SANITIZE) --output-on-failure -j $(JOBS)

# The tests of the platform's threads under ThreadSanitizer: SDL's callback
# thread mixes while the main thread plays, stops and locks buffers; the
# game start's read-ahead thread works beside the start.
tsan: setup
	cmake -S . -B $(TSAN) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQVR_TSAN=ON
	cmake --build $(TSAN) --target test_platform -j $(JOBS)
	$(TSAN)/tests/test_platform --gtest_filter='AudioOutput.*:AudioDevice.*:ReadAhead.*'

# Every test again with the interpreter collecting on every allocation.
gc-stress: setup
	cmake -S . -B $(STRESS) -G Ninja -DCMAKE_BUILD_TYPE=Release -DQVR_GC_STRESS=ON
	cmake --build $(STRESS) -j $(JOBS)
	cmake --build $(STRESS) --target data -j $(JOBS)
	ctest --test-dir $(STRESS) --output-on-failure -j $(JOBS)

# libFuzzer targets; they need clang. Their seeds come from the default data
# set (fuzz/seeds.sh): $(FUZZ)/seeds/<target>/.
FUZZERS     := script bmp lisp sprite map_loader units_file wav adpcm net_script net_frames net_messages
FUZZ_SECONDS ?= 5

fuzz:
	@sh scripts/setup.sh clang libclang-rt-dev
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQVR_FUZZ=ON
	cmake --build $(FUZZ) --target fuzzers data -j $(JOBS)
	sh fuzz/seeds.sh $(FUZZ)/game $(FUZZ)/seeds

# A short run of every target from its seeds (FUZZ_SECONDS each): a target
# that no longer builds, or fails on its seeds, is seen at once. New inputs
# go to a scratch corpus, never into the seeds.
fuzz-smoke: fuzz
	@for f in $(FUZZERS); do \
	    rm -rf $(FUZZ)/corpus/$$f && mkdir -p $(FUZZ)/corpus/$$f && \
	    echo "fuzz_$$f: $(FUZZ_SECONDS) s" && \
	    $(FUZZ)/fuzz/fuzz_$$f -max_total_time=$(FUZZ_SECONDS) -rss_limit_mb=4096 -print_final_stats=1 \
	        $(FUZZ)/corpus/$$f $(FUZZ)/seeds/$$f > $(FUZZ)/fuzz_$$f.log 2>&1 || \
	        { tail -n 60 $(FUZZ)/fuzz_$$f.log; exit 1; }; \
	    grep -h "stat::number_of_executed_units" $(FUZZ)/fuzz_$$f.log; \
	done

clean:
	rm -rf $(BUILD) $(SANITIZE) $(STRESS) $(FUZZ)
